/*
 * Keeps one theme for the whole program and answers colour lookups from it. setCurrent()
 * overwrites it in place, so references handed out earlier stay valid but show the new theme; it
 * repaints nothing itself.
 */
#include "ui/widgets/ThemeRoles.h"

#include "core/theme/KeldTheme.h"

namespace {

KeldTheme &current()
{
    static KeldTheme theme = buildKeldTheme(draculaFamily(), ThemeVariant::dark, false);
    return theme;
}

} // namespace

const KeldThemeExtension &ThemeRoles::current()
{
    // The leading :: picks the file's own function; a plain current() would call this method again
    // without end.
    return ::current().extension;
}

const KeldTheme &ThemeRoles::theme()
{
    return ::current();
}

void ThemeRoles::setCurrent(const KeldTheme &theme)
{
    ::current() = theme;
}

const KeldTheme::ControlColours &ThemeRoles::controls()
{
    return ::current().controls;
}

QColor ThemeRoles::color(ColorRole role)
{
    return ::current().extension[role];
}

QColor ThemeRoles::textColor(ColorRole role)
{
    return ::current().textColours[role];
}

QColor ThemeRoles::onAccent()
{
    // An icon beside the label takes the label's colour.
    return ::current().textColours.onAccent;
}
