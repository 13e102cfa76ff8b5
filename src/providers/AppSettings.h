#pragma once

#include "core/storage/SettingsKeys.h"

#include <optional>

// The three behaviour switches. Immutable: copyWith makes a changed copy.
class AppSettings final
{
public:
    struct Changes
    {
        std::optional<bool> runAtStartup = std::nullopt;
        std::optional<bool> minimizeToTray = std::nullopt;
        std::optional<bool> autoUpdate = std::nullopt;
    };

    constexpr AppSettings() = default;
    constexpr AppSettings(bool runAtStartup, bool minimizeToTray, bool autoUpdate)
        : _runAtStartup(runAtStartup)
        , _minimizeToTray(minimizeToTray)
        , _autoUpdate(autoUpdate)
    {}

    bool runAtStartup() const { return _runAtStartup; }
    bool minimizeToTray() const { return _minimizeToTray; }
    bool autoUpdate() const { return _autoUpdate; }

    AppSettings copyWith(const Changes &c) const
    {
        return AppSettings(c.runAtStartup.value_or(_runAtStartup), c.minimizeToTray.value_or(_minimizeToTray),
                           c.autoUpdate.value_or(_autoUpdate));
    }

    bool operator==(const AppSettings &) const = default;

private:
    bool _runAtStartup = SettingsKeys::runAtStartup.fallback;
    bool _minimizeToTray = SettingsKeys::minimizeToTray.fallback;
    bool _autoUpdate = SettingsKeys::autoUpdate.fallback;
};
