#include "ui/widgets/ThemeRoles.h"

#include "core/theme/KeldTheme.h"

namespace {

struct Current
{
    KeldThemeExtension roles;
    QColor onAccent;
    KeldTheme::ControlColours controls;
};

Current of(const KeldTheme &theme)
{
    return {theme.extension, theme.scheme.onPrimary, theme.controls};
}

Current &current()
{
    static Current theme = of(buildKeldTheme(draculaFamily(), ThemeVariant::dark, false));
    return theme;
}

} // namespace

const KeldThemeExtension &ThemeRoles::current()
{
    return ::current().roles;
}

void ThemeRoles::setCurrent(const KeldTheme &theme)
{
    ::current() = of(theme);
}

const KeldTheme::ControlColours &ThemeRoles::controls()
{
    return ::current().controls;
}

QColor ThemeRoles::color(ColorRole role)
{
    return ::current().roles[role];
}

QColor ThemeRoles::onAccent()
{
    return ::current().onAccent;
}
