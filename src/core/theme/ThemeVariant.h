#pragma once

#include <QString>

#include <array>
#include <optional>

// The three colour variants of a family, in this order (their positions pick
// the colour set).
enum class ThemeVariant { dark = 0, light = 1, highContrast = 2 };

inline constexpr std::array<ThemeVariant, 3> themeVariants{ThemeVariant::dark, ThemeVariant::light,
                                                           ThemeVariant::highContrast};

// The stored text of a variant: its name.
inline QString toText(ThemeVariant variant)
{
    switch (variant) {
    case ThemeVariant::light:
        return QStringLiteral("light");
    case ThemeVariant::highContrast:
        return QStringLiteral("highContrast");
    case ThemeVariant::dark:
        break;
    }
    return QStringLiteral("dark");
}

// The variant whose stored text equals `text` exactly, or none.
inline std::optional<ThemeVariant> variantFromText(const QString &text)
{
    for (ThemeVariant v : themeVariants)
        if (toText(v) == text)
            return v;
    return std::nullopt;
}
