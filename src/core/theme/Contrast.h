#pragma once

#include <QColor>

// Contrast between two colours as WCAG 2.x measures it: relative luminance
// of each, then (lighter + 0.05) / (darker + 0.05), from 1 to 21.
namespace Contrast {

// 0 for black, 1 for white. Alpha is ignored: composite first.
double relativeLuminance(const QColor &colour);

// `top` painted over the opaque `below`, blended by top's alpha.
QColor composite(const QColor &top, const QColor &below);

// The ratio of `foreground` drawn on the opaque `background`; a foreground
// with alpha below 1 is measured as it shows, composited over it.
double ratio(const QColor &foreground, const QColor &background);

} // namespace Contrast
