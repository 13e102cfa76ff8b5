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

// `colour` as it is when it reaches `minimum` against `background`;
// otherwise the nearest mix of it toward black or white that does (darker
// on a light background, lighter on a dark one, the other way when that
// can't reach it). Opaque.
QColor reaching(const QColor &colour, const QColor &background, double minimum);

// Black or white, whichever stands out more against `background`: 4.58:1 at
// the least, for any colour.
QColor blackOrWhiteOn(const QColor &background);

} // namespace Contrast
