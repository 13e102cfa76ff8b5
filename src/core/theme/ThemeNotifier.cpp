#include "core/theme/ThemeNotifier.h"

#include "core/storage/SettingsKeys.h"

namespace {

Error wrongType(const QString &key, const BoxValue &value, const char *expected)
{
    return Error{
        QStringLiteral("The setting \"%1\" holds a %2, not a %3").arg(key, value.typeName(), QLatin1String(expected))};
}

// The stored value of `key`, unless it is missing or null.
const BoxValue *present(const SettingsMap &prefs, const QString &key)
{
    const BoxValue *value = valueIn(prefs, key);
    return value && !value->isNull() ? value : nullptr;
}

} // namespace

ThemeNotifier::ThemeNotifier(QObject *parent)
    : StateHolder(std::make_shared<const ThemeState>(), parent)
{}

Result<> ThemeNotifier::loadFromPrefs(const SettingsMap &prefs)
{
    using namespace SettingsKeys;
    const QString familyKey = themeFamily.key(), variantKey = themeVariant.key(), dyslexiaKey = dyslexiaFont.key(),
                  scaleKey = uiScale.key();

    QString familyId = QLatin1StringView(themeFamily.fallback);
    if (const BoxValue *v = present(prefs, familyKey)) {
        if (!v->isText())
            return wrongType(familyKey, *v, "text");
        familyId = v->toText();
    }
    QString variantName = QLatin1StringView(themeVariant.fallback);
    if (const BoxValue *v = present(prefs, variantKey)) {
        if (!v->isText())
            return wrongType(variantKey, *v, "text");
        variantName = v->toText();
    }
    bool dyslexia = dyslexiaFont.fallback;
    if (const BoxValue *v = present(prefs, dyslexiaKey)) {
        if (!v->isBool())
            return wrongType(dyslexiaKey, *v, "boolean");
        dyslexia = v->toBool();
    }
    double scale = uiScale.fallback;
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

QList<std::pair<QString, BoxValue>> ThemeNotifier::toPrefs() const
{
    const ThemeState &s = *state();
    return {{SettingsKeys::themeFamily.key(), s.familyId()},
            {SettingsKeys::themeVariant.key(), toText(s.variant())},
            {SettingsKeys::dyslexiaFont.key(), s.dyslexiaFont()},
            {SettingsKeys::uiScale.key(), s.uiScale()}};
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
