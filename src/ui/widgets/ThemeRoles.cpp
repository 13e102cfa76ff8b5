#include "ui/widgets/ThemeRoles.h"

#include "core/theme/KeldTheme.h"

namespace {

struct Current
{
    KeldThemeExtension roles;
    QColor onAccent;
};

Current &current()
{
    static Current theme = [] {
        const KeldTheme initial = buildKeldTheme(draculaFamily(), ThemeVariant::dark, false);
        return Current{initial.extension, initial.scheme.onPrimary};
    }();
    return theme;
}

} // namespace

const KeldThemeExtension &ThemeRoles::current()
{
    return ::current().roles;
}

void ThemeRoles::setCurrent(const KeldThemeExtension &roles, const QColor &onAccent)
{
    ::current() = Current{roles, onAccent};
}

QColor ThemeRoles::color(ColorRole role)
{
    return ::current().roles[role];
}

QColor ThemeRoles::onAccent()
{
    return ::current().onAccent;
}
