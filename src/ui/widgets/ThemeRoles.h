#pragma once

#include "core/theme/ColorRole.h"
#include "core/theme/KeldTheme.h"
#include "core/theme/KeldThemeExtension.h"

// The colour roles of the theme in effect, for widgets that paint by role.
class ThemeRoles final
{
public:
    static const KeldThemeExtension &current();
    // The whole theme: text styles, scheme and surfaces too (ThemeStyle).
    static const KeldTheme &theme();
    static QColor color(ColorRole role);
    // Text in a role: its colour, or that moved until it reads (KeldTheme::TextColours).
    static QColor textColor(ColorRole role);
    // Text and icons on the accent colour (a filled button's label).
    static QColor onAccent();
    // Switches and sliders.
    static const KeldTheme::ControlColours &controls();
    static void setCurrent(const KeldTheme &theme);
};
