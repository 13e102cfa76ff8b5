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
        int weight; // CSS weight; 400 is the default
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

    bool dark = true;
    ColourScheme scheme{};
    QColor pageBackground;
    QColor dividerColor;
    QColor cardColor;
    std::optional<QString> fontFamily; // absent: the default font
    std::array<TextStyle, TextStyleCount> textStyles{};
    KeldThemeExtension extension{};
    ControlColours controls{};

    const TextStyle &textStyle(Text text) const { return textStyles[size_t(text)]; }
    // The font text as an ordered list of families to try.
    QStringList fontFamilies() const;
    QFont font() const;
    QPalette palette() const;

    bool operator==(const KeldTheme &) const = default;
};

KeldTheme buildKeldTheme(const ThemeFamily &family, ThemeVariant variant, bool dyslexiaFont);
