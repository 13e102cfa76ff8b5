#pragma once

#include "core/storage/SettingsKeys.h"
#include "core/theme/KeldTheme.h"
#include "core/theme/ThemeFamily.h"
#include "core/theme/ThemeVariant.h"

#include <QString>

#include <optional>

// How the window looks: family, variant, dyslexia font and text scale.
class ThemeState final
{
public:
    struct Changes
    {
        std::optional<QString> familyId = std::nullopt;
        std::optional<ThemeVariant> variant = std::nullopt;
        std::optional<bool> dyslexiaFont = std::nullopt;
        std::optional<double> uiScale = std::nullopt;
    };

    ThemeState() = default;
    ThemeState(QString familyId, ThemeVariant variant, bool dyslexiaFont, double uiScale)
        : _familyId(std::move(familyId))
        , _variant(variant)
        , _dyslexiaFont(dyslexiaFont)
        , _uiScale(uiScale)
    {}

    const QString &familyId() const { return _familyId; }
    ThemeVariant variant() const { return _variant; }
    bool dyslexiaFont() const { return _dyslexiaFont; }
    double uiScale() const { return _uiScale; }

    ThemeState copyWith(const Changes &changes) const
    {
        return ThemeState(changes.familyId.value_or(_familyId), changes.variant.value_or(_variant),
                          changes.dyslexiaFont.value_or(_dyslexiaFont), changes.uiScale.value_or(_uiScale));
    }

    // The family named by familyId, or the dracula family when none is.
    const ThemeFamily &family() const
    {
        const ThemeFamily *found = themeById(_familyId);
        return found ? *found : draculaFamily();
    }
    // Built afresh on every read; uiScale is not part of it.
    KeldTheme themeData() const { return buildKeldTheme(family(), _variant, _dyslexiaFont); }

private:
    QString _familyId = QLatin1StringView(SettingsKeys::themeFamily.fallback);
    ThemeVariant _variant = ThemeVariant::dark; // SettingsKeys::themeVariant's fallback
    bool _dyslexiaFont = SettingsKeys::dyslexiaFont.fallback;
    double _uiScale = SettingsKeys::uiScale.fallback;
};
