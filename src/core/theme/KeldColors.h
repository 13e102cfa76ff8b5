#pragma once

#include "core/theme/ColorRole.h"

#include <QColor>
#include <QRgb>

#include <array>
#include <optional>

// One colour set: a colour per role, in the order of `colorRoles`, and the
// font its family names. Plain constant data, so the catalogue allocates
// nothing.
struct KeldColors
{
    std::array<QRgb, ColorRoleCount> colors;
    const char *fontFamily = nullptr; // one text, handed on as it is

    // In the order of `colorRoles`.
    constexpr KeldColors(QRgb background, QRgb text, QRgb surface, QRgb muted, QRgb accent, QRgb border, QRgb success,
                         QRgb warning, QRgb danger, const char *font)
        : colors{background, text, surface, muted, accent, border, success, warning, danger}
        , fontFamily(font)
    {}

    constexpr QRgb operator[](ColorRole role) const { return colors[static_cast<size_t>(role)]; }

    std::optional<QString> font() const
    {
        return fontFamily ? std::optional<QString>(QString::fromLatin1(fontFamily)) : std::nullopt;
    }
};
