/*
 * Holds the settings as one value without setters: a caller fills in a Changes, and copyWith
 * builds a new object from it and the current fields.
 */
#pragma once

#include "core/storage/SettingsKeys.h"

#include <optional>

// The three behaviour switches, and whether the devices page's "Not
// connected" sections are open. Immutable: copyWith makes a changed copy.
class AppSettings final
{
public:
    // An empty optional keeps the current value, so false counts as a change: {.autoUpdate =
    // false} switches that one off and leaves the other three.
    struct Changes
    {
        std::optional<bool> runAtStartup = std::nullopt;
        std::optional<bool> minimizeToTray = std::nullopt;
        std::optional<bool> autoUpdate = std::nullopt;
        std::optional<bool> notConnectedOpen = std::nullopt;
    };

    constexpr AppSettings() = default;
    constexpr AppSettings(bool runAtStartup, bool minimizeToTray, bool autoUpdate,
                          bool notConnectedOpen = SettingsKeys::notConnectedOpen.fallback)
        : _runAtStartup(runAtStartup)
        , _minimizeToTray(minimizeToTray)
        , _autoUpdate(autoUpdate)
        , _notConnectedOpen(notConnectedOpen)
    {}

    bool runAtStartup() const { return _runAtStartup; }
    bool minimizeToTray() const { return _minimizeToTray; }
    bool autoUpdate() const { return _autoUpdate; }
    bool notConnectedOpen() const { return _notConnectedOpen; }

    AppSettings copyWith(const Changes &c) const
    {
        // A field added to the class must be passed here too, or copies would lose its value.
        return AppSettings(c.runAtStartup.value_or(_runAtStartup), c.minimizeToTray.value_or(_minimizeToTray),
                           c.autoUpdate.value_or(_autoUpdate), c.notConnectedOpen.value_or(_notConnectedOpen));
    }

    // Compares all four fields, so a copy made with empty Changes equals its source.
    bool operator==(const AppSettings &) const = default;

private:
    // These initialisers serve the default constructor; the other one sets every field itself.
    bool _runAtStartup = SettingsKeys::runAtStartup.fallback;
    bool _minimizeToTray = SettingsKeys::minimizeToTray.fallback;
    bool _autoUpdate = SettingsKeys::autoUpdate.fallback;
    bool _notConnectedOpen = SettingsKeys::notConnectedOpen.fallback;
};
