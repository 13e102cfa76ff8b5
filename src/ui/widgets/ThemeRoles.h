#pragma once

#include "core/theme/KeldThemeExtension.h"

// The colour roles of the theme in effect, for widgets that paint by role.
class ThemeRoles final
{
public:
    enum class Role { background, text, surface, muted, accent, border, success, warning, danger };

    static const KeldThemeExtension &current();
    static QColor color(Role role);
    static void setCurrent(const KeldThemeExtension &roles);
};
