#include "ui/widgets/ThemeRoles.h"

#include "core/theme/KeldTheme.h"

namespace {
KeldThemeExtension &roles()
{
    static KeldThemeExtension current = buildKeldTheme(draculaFamily(), ThemeVariant::dark, false).extension;
    return current;
}
} // namespace

const KeldThemeExtension &ThemeRoles::current()
{
    return roles();
}

void ThemeRoles::setCurrent(const KeldThemeExtension &extension)
{
    roles() = extension;
}

QColor ThemeRoles::color(Role role)
{
    const KeldThemeExtension &c = roles();
    switch (role) {
    case Role::background:
        return c.background;
    case Role::text:
        return c.text;
    case Role::surface:
        return c.surface;
    case Role::muted:
        return c.muted;
    case Role::accent:
        return c.accent;
    case Role::border:
        return c.border;
    case Role::success:
        return c.success;
    case Role::warning:
        return c.warning;
    case Role::danger:
        return c.danger;
    }
    return c.text;
}
