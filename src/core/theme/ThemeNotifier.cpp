#include "core/theme/ThemeNotifier.h"

namespace {

Error wrongType(const QString &key, const BoxValue &value, const char *expected)
{
    return Error{
        QStringLiteral("The setting \"%1\" holds a %2, not a %3").arg(key, value.typeName(), QLatin1String(expected))};
}

// The stored value of `key`, unless it is missing or null.
const BoxValue *present(const SettingsMap &prefs, const QString &key)
{
    const BoxValue *value = prefs.find(key);
    return value && !value->isNull() ? value : nullptr;
}

} // namespace

ThemeNotifier::ThemeNotifier(QObject *parent)
    : StateHolder(std::make_shared<const ThemeState>(), parent)
{}

Result<> ThemeNotifier::loadFromPrefs(const SettingsMap &prefs)
{
    const QString familyKey = QStringLiteral("themeFamily"), variantKey = QStringLiteral("themeVariant"),
                  dyslexiaKey = QStringLiteral("dyslexiaFont"), scaleKey = QStringLiteral("uiScale");

    QString familyId = QStringLiteral("dracula");
    if (const BoxValue *v = present(prefs, familyKey)) {
        if (!v->isText())
            return wrongType(familyKey, *v, "text");
        familyId = v->toText();
    }
    QString variantName = QStringLiteral("dark");
    if (const BoxValue *v = present(prefs, variantKey)) {
        if (!v->isText())
            return wrongType(variantKey, *v, "text");
        variantName = v->toText();
    }
    bool dyslexia = false;
    if (const BoxValue *v = present(prefs, dyslexiaKey)) {
        if (!v->isBool())
            return wrongType(dyslexiaKey, *v, "boolean");
        dyslexia = v->toBool();
    }
    double scale = 1.0;
    if (const BoxValue *v = present(prefs, scaleKey)) {
        if (v->isDouble())
            scale = v->toDouble();
        else if (v->isInteger())
            scale = double(v->toInteger());
        else
            return wrongType(scaleKey, *v, "number");
    }
    setState(std::make_shared<const ThemeState>(familyId, variantFromText(variantName).value_or(ThemeVariant::dark),
                                                dyslexia, scale));
    return {};
}

SettingsMap ThemeNotifier::toPrefs() const
{
    const ThemeState &s = *state();
    SettingsMap prefs;
    prefs.append(QStringLiteral("themeFamily"), s.familyId());
    prefs.append(QStringLiteral("themeVariant"), toText(s.variant()));
    prefs.append(QStringLiteral("dyslexiaFont"), s.dyslexiaFont());
    prefs.append(QStringLiteral("uiScale"), s.uiScale());
    return prefs;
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
