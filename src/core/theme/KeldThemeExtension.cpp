#include "core/theme/KeldThemeExtension.h"

#include <algorithm>

namespace {

QColor mix(const QColor &a, const QColor &b, double t)
{
    auto channel = [t](float x, float y) { return std::clamp(double(x) + (double(y) - double(x)) * t, 0.0, 1.0); };
    return QColor::fromRgbF(float(channel(a.redF(), b.redF())), float(channel(a.greenF(), b.greenF())),
                            float(channel(a.blueF(), b.blueF())), float(channel(a.alphaF(), b.alphaF())));
}

} // namespace

KeldThemeExtension KeldThemeExtension::fromColors(const KeldColors &c)
{
    auto color = [](QRgb rgb) { return QColor::fromRgba(rgb); };
    return {color(c.background), color(c.text),    color(c.surface), color(c.muted), color(c.accent),
            color(c.border),     color(c.success), color(c.warning), color(c.danger)};
}

KeldThemeExtension KeldThemeExtension::lerp(const KeldThemeExtension *other, double t) const
{
    if (!other)
        return *this;
    return {mix(background, other->background, t), mix(text, other->text, t),       mix(surface, other->surface, t),
            mix(muted, other->muted, t),           mix(accent, other->accent, t),   mix(border, other->border, t),
            mix(success, other->success, t),       mix(warning, other->warning, t), mix(danger, other->danger, t)};
}
