#pragma once

#include <QLatin1StringView>
#include <QString>

#include <type_traits>

// One key of the `settings` box: its name, the type its value is read and
// written as, and the value used while it is absent (never written back).
// A text key keeps its fallback as Latin-1, so that every key is a constant.
template <typename T> struct SettingKey
{
    using Fallback = std::conditional_t<std::is_same_v<T, QString>, QLatin1StringView, T>;

    const char *name;
    Fallback fallback;

    QString key() const { return QLatin1StringView(name); }
};

// Every key of the `settings` box: the program's whole configuration.
namespace SettingsKeys {

// Behaviour.
inline constexpr SettingKey<bool> runAtStartup{"runAtStartup", false};
inline constexpr SettingKey<bool> minimizeToTray{"minimizeToTray", false};
inline constexpr SettingKey<bool> autoUpdate{"autoUpdate", true};

// Appearance, in the order they are written.
inline constexpr SettingKey<QString> themeFamily{"themeFamily", QLatin1StringView("dracula")};
inline constexpr SettingKey<QString> themeVariant{"themeVariant", QLatin1StringView("dark")};
inline constexpr SettingKey<bool> dyslexiaFont{"dyslexiaFont", false};
inline constexpr SettingKey<double> uiScale{"uiScale", 1.0};

// The devices page: whether its "Not connected" sections are open.
inline constexpr SettingKey<bool> notConnectedOpen{"notConnectedOpen", false};

// Whether a switch the preferred order makes is told by a notification.
inline constexpr SettingKey<bool> announceOrderSwitches{"announceOrderSwitches", true};

} // namespace SettingsKeys
