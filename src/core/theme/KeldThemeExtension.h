#pragma once

#include "core/theme/KeldColors.h"

#include <QColor>

#include <array>

// The colour roles every page takes its colours from.
struct KeldThemeExtension
{
    std::array<QColor, ColorRoleCount> colors;

    const QColor &operator[](ColorRole role) const { return colors[static_cast<size_t>(role)]; }
    QColor &operator[](ColorRole role) { return colors[static_cast<size_t>(role)]; }

    static KeldThemeExtension fromColors(const KeldColors &colors);
    // Each channel moved from this toward `other` by t, clamped; this very
    // extension when there is no other.
    KeldThemeExtension lerp(const KeldThemeExtension *other, double t) const;

    bool operator==(const KeldThemeExtension &) const = default;
};
