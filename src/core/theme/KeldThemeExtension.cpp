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
    KeldThemeExtension extension;
    for (const ColorRoleName &role : colorRoles)
        extension[role.role] = QColor::fromRgba(c[role.role]);
    return extension;
}

KeldThemeExtension KeldThemeExtension::lerp(const KeldThemeExtension *other, double t) const
{
    if (!other)
        return *this;
    KeldThemeExtension mixed;
    for (const ColorRoleName &role : colorRoles)
        mixed[role.role] = mix((*this)[role.role], (*other)[role.role], t);
    return mixed;
}
