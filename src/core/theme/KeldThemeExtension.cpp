/*
 * Walks colorRoles and converts each role's packed colour into the QColor stored at the same role.
 */
#include "core/theme/KeldThemeExtension.h"

KeldThemeExtension KeldThemeExtension::fromColors(const KeldColors &c)
{
    KeldThemeExtension extension;
    for (const ColorRoleName &role : colorRoles)
        extension[role.role] = QColor::fromRgba(c[role.role]);
    return extension;
}
