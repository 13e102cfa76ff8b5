#pragma once

#include <QLatin1StringView>
#include <QString>

// One key of the `settings` box: its name, the type its value is read as,
// and the value used while it is absent (never written back).
template <typename T> struct SettingKey
{
    const char *name;
    T fallback;

    QString key() const { return QLatin1StringView(name); }
};

// Every key of the `settings` box: the program's whole configuration.
namespace SettingsKeys {

// Behaviour.
inline constexpr SettingKey<bool> runAtStartup{"runAtStartup", false};
inline constexpr SettingKey<bool> minimizeToTray{"minimizeToTray", false};
inline constexpr SettingKey<bool> autoUpdate{"autoUpdate", true};

// Appearance, in the order they are written.
inline constexpr SettingKey<const char *> themeFamily{"themeFamily", "dracula"};
inline constexpr SettingKey<const char *> themeVariant{"themeVariant", "dark"};
inline constexpr SettingKey<bool> dyslexiaFont{"dyslexiaFont", false};
inline constexpr SettingKey<double> uiScale{"uiScale", 1.0};

// The devices page: whether its "Not connected" sections are open.
inline constexpr SettingKey<bool> notConnectedOpen{"notConnectedOpen", false};

// Whether a switch the preferred order makes is told by a notification.
inline constexpr SettingKey<bool> announceOrderSwitches{"announceOrderSwitches", true};

} // namespace SettingsKeys
