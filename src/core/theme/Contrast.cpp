#include "core/theme/Contrast.h"

#include <algorithm>
#include <cmath>

namespace {

// sRGB's own threshold, 0.04045. WCAG 2.x's text gives 0.03928; no 8-bit
// channel value (n / 255) lies between the two, so both give the same figures.
double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

double Contrast::relativeLuminance(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

QColor Contrast::composite(const QColor &top, const QColor &below)
{
    const QColor a = top.toRgb();
    const QColor b = below.toRgb();
    const double alpha = a.alphaF();
    auto blend = [alpha](float x, float y) { return float(double(x) * alpha + double(y) * (1.0 - alpha)); };
    return QColor::fromRgbF(blend(a.redF(), b.redF()), blend(a.greenF(), b.greenF()), blend(a.blueF(), b.blueF()));
}

double Contrast::ratio(const QColor &foreground, const QColor &background)
{
    const QColor shown = foreground.alpha() < 255 ? composite(foreground, background) : foreground;
    const double a = relativeLuminance(shown);
    const double b = relativeLuminance(background);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}
