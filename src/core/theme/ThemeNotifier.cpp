/*
 * Turns every change of the appearance into a new const ThemeState handed to setState, so a state
 * already read is not altered under its reader. The setters name one field each and go through
 * _change, which copies the rest from the current state; loadFromPrefs builds a whole state
 * instead.
 */
#include "core/theme/ThemeNotifier.h"

ThemeNotifier::ThemeNotifier(QObject *parent)
    : StateHolder(std::make_shared<const ThemeState>(), parent)
{}

Result<> ThemeNotifier::loadFromPrefs(const SettingsMap &prefs)
{
    const auto read = [&prefs](const auto &key) { return settingValue(key, valueIn(prefs, key.key())); };
    // All four values are read before setState, so an error in a later one leaves the current
    // state whole.
    const Result<QString> familyId = read(SettingsKeys::themeFamily);
    if (!familyId)
        return familyId.toError();
    const Result<QString> variantName = read(SettingsKeys::themeVariant);
    if (!variantName)
        return variantName.toError();
    const Result<bool> dyslexia = read(SettingsKeys::dyslexiaFont);
    if (!dyslexia)
        return dyslexia.toError();
    const Result<double> scale = read(SettingsKeys::uiScale);
    if (!scale)
        return scale.toError();
    // A text that names no variant is not an error: "blue" gives the dark variant.
    setState(std::make_shared<const ThemeState>(familyId.value(),
                                                variantFromText(variantName.value()).value_or(ThemeVariant::dark),
                                                dyslexia.value(), scale.value()));
    return {};
}

void ThemeNotifier::_change(const ThemeState::Changes &changes)
{
    setState(std::make_shared<const ThemeState>(state()->copyWith(changes)));
}

void ThemeNotifier::setFamily(const QString &id)
{
    _change({.familyId = id});
}

void ThemeNotifier::setVariant(ThemeVariant variant)
{
    _change({.variant = variant});
}

void ThemeNotifier::setUiScale(double scale)
{
    _change({.uiScale = scale});
}

void ThemeNotifier::setDyslexiaFont(bool on)
{
    _change({.dyslexiaFont = on});
}
