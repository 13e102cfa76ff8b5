#pragma once

#include "core/theme/KeldColors.h"

#include <QLatin1StringView>
#include <QString>

#include <array>

// One theme family of the built-in catalogue: an id (stored as the setting
// `themeFamily`), a display name and a colour set per variant.
struct ThemeFamily
{
    const char *idText;
    const char *nameText;
    KeldColors dark;
    KeldColors light;
    KeldColors highContrast;

    QLatin1StringView id() const { return QLatin1StringView(idText); }
    QString name() const { return QString::fromLatin1(nameText); }
};

// The thirteen families, in catalogue order.
extern const std::array<ThemeFamily, 13> themeFamilies;

// The family whose id equals `id` exactly (case-sensitive), or none.
const ThemeFamily *themeById(QStringView id);
// The default family, and the fallback for an id that names none.
const ThemeFamily &draculaFamily();
