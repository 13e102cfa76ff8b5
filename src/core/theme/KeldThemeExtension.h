/*
 * Keeps one QColor per role in an array indexed by the role's numeric value, so a role passed to
 * the operators must be below ColorRoleCount.
 */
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

    bool operator==(const KeldThemeExtension &) const = default;
};
