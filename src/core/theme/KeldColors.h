#pragma once

#include <QColor>
#include <QRgb>

#include <optional>

// One colour set: nine colours by role, and the font its family names.
// Plain constant data, so the catalogue allocates nothing.
struct KeldColors
{
    QRgb background;
    QRgb text;
    QRgb surface;
    QRgb muted;
    QRgb accent;
    QRgb border;
    QRgb success;
    QRgb warning;
    QRgb danger;
    const char *fontFamily = nullptr; // one text, handed on as it is

    std::optional<QString> font() const
    {
        return fontFamily ? std::optional<QString>(QString::fromLatin1(fontFamily)) : std::nullopt;
    }
};
