#pragma once

#include "core/theme/KeldThemeExtension.h"
#include "core/theme/ThemeFamily.h"
#include "core/theme/ThemeVariant.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The window's whole look as one value: colour scheme, component styles (as
// a style sheet), text styles, font, and the colour roles for the pages.
// Built by buildKeldTheme; equal inputs give equal themes.
class KeldTheme final
{
public:
    enum class Text {
        titleLarge,
        titleMedium,
        titleSmall,
        bodyLarge,
        bodyMedium,
        bodySmall,
        labelLarge,
        labelMedium,
        labelSmall
    };
    static constexpr int TextStyleCount = 9;

    struct TextStyle
    {
        int pixelSize; // at text scale 1
        QColor color;
        int weight; // CSS weight; 400 is the default
        bool operator==(const TextStyle &) const = default;
    };

    struct ColourScheme
    {
        bool dark;
        QColor primary, onPrimary, secondary, onSecondary, error, onError, surface, onSurface;
        bool operator==(const ColourScheme &) const = default;
    };

    // The dynamic property values widgets carry to pick up a component style
    // (`keldRole`) or a text style (`keldText`).
    static constexpr const char *RoleProperty = "keldRole";
    static constexpr const char *TextProperty = "keldText";
    static constexpr const char *ColorProperty = "keldColor"; // a colour role's name
    static const char *textStyleName(Text text);

    bool dark = true;
    ColourScheme scheme{};
    QColor pageBackground;
    QColor dividerColor;
    QColor cardColor;
    std::optional<QString> fontFamily; // absent: the default font
    std::array<TextStyle, TextStyleCount> textStyles{};
    KeldThemeExtension extension{};

    const TextStyle &textStyle(Text text) const { return textStyles[size_t(text)]; }
    // The font text as an ordered list of families to try.
    QStringList fontFamilies() const;
    QFont font() const;
    QPalette palette() const;
    // Component and text styles; text sizes multiplied by `textScale`.
    QString styleSheet(double textScale = 1.0) const;

    bool operator==(const KeldTheme &) const = default;
};

KeldTheme buildKeldTheme(const ThemeFamily &family, ThemeVariant variant, bool dyslexiaFont);
