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

// The window's whole look as one value: colour scheme, text styles, font,
// and the colour roles for the pages (drawn by ThemeStyle in the UI).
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
        int weight;     // CSS weight; 400 is the default
        ColorRole role; // the role `color` is; text in the style is drawn in its text colour
        bool operator==(const TextStyle &) const = default;
    };

    struct ColourScheme
    {
        bool dark;
        QColor primary, onPrimary, secondary, onSecondary, error, onError, surface, onSurface;
        bool operator==(const ColourScheme &) const = default;
    };

    // The colours of switches and sliders on a card. Each part stands out
    // 3:1 or more from what it touches (WCAG 1.4.11): the role colour where
    // it does, otherwise that colour moved toward black or white until it does.
    struct ControlColours
    {
        QColor trackOn; // a switch that is on: the track, against the surface
        QColor thumbOn; // its thumb, against that track
        QColor outline; // a switch that is off: its track's outline against the surface, and its thumb
        QColor handle;  // a slider's handle, ringed by the surface; also the part of the groove behind it
        QColor groove;  // the rest of the groove, against the surface
        bool operator==(const ControlColours &) const = default;
    };
    static constexpr double NonTextContrast = 3.0;

    // The colours text is drawn in. Text needs 4.5:1 against what lies behind
    // it (WCAG 1.4.3): each role's own colour where it reads so on the page and
    // on a card (the text role's also on the chosen segment); otherwise that
    // colour moved toward black or white until it does. No text is drawn in
    // the background, surface and border roles: theirs stay. What is not text
    // (fills, outlines, icons, switches) keeps the role's own colour.
    struct TextColours
    {
        std::array<QColor, ColorRoleCount> roles;
        QColor onAccentTint; // accent text on the accent's tint: a badge, an outlined button that is on
        QColor onAccent;     // a filled button's label: the on-primary colour, or black or white where that fails
        QColor onDanger;     // a danger button's label: white, or black where white fails
        const QColor &operator[](ColorRole role) const { return roles[size_t(role)]; }
        bool operator==(const TextColours &) const = default;
    };
    static constexpr double TextContrast = 4.5;
    // How strongly the accent tints what text lies on, over a card: a badge,
    // an outlined button that is on, the chosen segment of a selector.
    static constexpr double BadgeTint = 0.15;
    static constexpr double CheckedTint = 0.18;
    static constexpr double ChosenSegmentTint = 0.25;

    bool dark = true;
    ColourScheme scheme{};
    QColor pageBackground;
    QColor dividerColor;
    QColor cardColor;
    std::optional<QString> fontFamily; // absent: the default font
    std::array<TextStyle, TextStyleCount> textStyles{};
    KeldThemeExtension extension{};
    ControlColours controls{};
    TextColours textColours{};

    const TextStyle &textStyle(Text text) const { return textStyles[size_t(text)]; }
    // The font text as an ordered list of families to try.
    QStringList fontFamilies() const;
    QFont font() const;
    QPalette palette() const;

    bool operator==(const KeldTheme &) const = default;
};

KeldTheme buildKeldTheme(const ThemeFamily &family, ThemeVariant variant, bool dyslexiaFont);
