#include "core/theme/Contrast.h"

#include <algorithm>
#include <cmath>
#include <optional>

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

namespace {

QColor mixed(const QColor &from, const QColor &to, double t)
{
    const QColor a = from.toRgb(), b = to.toRgb();
    auto channel = [t](float x, float y) { return float(double(x) + (double(y) - double(x)) * t); };
    return QColor::fromRgbF(channel(a.redF(), b.redF()), channel(a.greenF(), b.greenF()),
                            channel(a.blueF(), b.blueF()));
}

// The least mix of `colour` toward `end` that reaches `minimum`, found by
// halving (contrast grows steadily along the way); none when the end can't.
std::optional<QColor> firstReaching(const QColor &colour, const QColor &end, const QColor &background, double minimum)
{
    if (Contrast::ratio(end, background) < minimum)
        return std::nullopt;
    double low = 0, high = 1;
    for (int i = 0; i < 24; ++i) {
        const double mid = (low + high) / 2;
        (Contrast::ratio(mixed(colour, end, mid), background) >= minimum ? high : low) = mid;
    }
    // Stored at 8 bits a channel: step on until the rounded colour reaches it too.
    QColor found = mixed(colour, end, high);
    for (double t = high; Contrast::ratio(QColor(found.rgb()), background) < minimum && t < 1; t += 1.0 / 512)
        found = mixed(colour, end, std::min(1.0, t));
    return QColor(found.rgb());
}

} // namespace

QColor Contrast::reaching(const QColor &colour, const QColor &background, double minimum)
{
    const QColor opaque = colour.alpha() < 255 ? composite(colour, background) : colour.toRgb();
    if (ratio(opaque, background) >= minimum)
        return opaque;
    const bool lightBackground = relativeLuminance(background) > 0.18; // where black and white stand out equally
    const QColor first = lightBackground ? QColor(Qt::black) : QColor(Qt::white);
    const QColor second = lightBackground ? QColor(Qt::white) : QColor(Qt::black);
    if (auto found = firstReaching(opaque, first, background, minimum))
        return *found;
    if (auto found = firstReaching(opaque, second, background, minimum))
        return *found;
    return blackOrWhiteOn(background);
}

QColor Contrast::blackOrWhiteOn(const QColor &background)
{
    return ratio(Qt::black, background) >= ratio(Qt::white, background) ? QColor(Qt::black) : QColor(Qt::white);
}
