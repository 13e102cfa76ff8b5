#pragma once

#include "core/theme/KeldColors.h"

#include <QColor>

// The nine colour roles every page takes its colours from.
struct KeldThemeExtension
{
    QColor background;
    QColor text;
    QColor surface;
    QColor muted;
    QColor accent;
    QColor border;
    QColor success;
    QColor warning;
    QColor danger;

    static KeldThemeExtension fromColors(const KeldColors &colors);
    // Each channel moved from this toward `other` by t, clamped; this very
    // extension when there is no other.
    KeldThemeExtension lerp(const KeldThemeExtension *other, double t) const;

    bool operator==(const KeldThemeExtension &) const = default;
};
