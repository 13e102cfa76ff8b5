#pragma once

#include <array>

// The nine colour roles every theme set fills and every page paints with.
enum class ColorRole { background, text, surface, muted, accent, border, success, warning, danger };

inline constexpr int ColorRoleCount = 9;

struct ColorRoleName
{
    ColorRole role;
    const char *name;
};

// The one list of the roles, in the order of a colour set; palettes, style
// and pages read it.
inline constexpr std::array<ColorRoleName, ColorRoleCount> colorRoles{{
    {ColorRole::background, "background"},
    {ColorRole::text, "text"},
    {ColorRole::surface, "surface"},
    {ColorRole::muted, "muted"},
    {ColorRole::accent, "accent"},
    {ColorRole::border, "border"},
    {ColorRole::success, "success"},
    {ColorRole::warning, "warning"},
    {ColorRole::danger, "danger"},
}};

constexpr const char *colorRoleName(ColorRole role)
{
    return colorRoles[static_cast<int>(role)].name;
}
