/*
 * Asks Qt for the per-user folders at each call and creates none of them.
 */
#include "platform/UserDirs.h"

#include <QStandardPaths>

QString UserDirs::documentsDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString UserDirs::appSupportDir()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Otherwise the path would start at the filesystem root.
    if (base.isEmpty())
        return {};
    return base + QLatin1Char('/') + QLatin1String(BundleIdentifier);
}
