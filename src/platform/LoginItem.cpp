/*
 * Picks the kind of login entry at compile time and gives the kinds one shared way to write and
 * remove the entry's file. Failures come back as an Error with a readable reason. An empty path
 * fails a write but counts as success for a removal, as there is nothing to remove.
 */
#include "platform/LoginItem.h"

#include "platform/LaunchAgentLoginItem.h"
#include "platform/XdgLoginItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

std::unique_ptr<LoginItem> LoginItem::forThisSystem(const QString &program)
{
#ifdef Q_OS_MACOS
    return std::make_unique<LaunchAgentLoginItem>(program);
#else
    return std::make_unique<XdgLoginItem>(program);
#endif
}

Result<> LoginItem::writeEntry(const QString &path, const QByteArray &contents)
{
    if (path.isEmpty())
        return Error{QStringLiteral("The system names no folder for it")};
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder))
        return Error{QStringLiteral("Could not create the folder ") + folder};
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Error{QStringLiteral("Could not write ") + path + QStringLiteral(": ") + file.errorString()};
    // QSaveFile replaces the target only in commit(), so a short write or failed commit leaves an
    // earlier entry as it was.
    if (file.write(contents) != contents.size() || !file.commit())
        return Error{QStringLiteral("Could not write ") + path + QStringLiteral(": ") + file.errorString()};
    return {};
}

Result<> LoginItem::removeEntry(const QString &path)
{
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one; the second test lets such a link be
    // removed too.
    if (!info.exists() && !info.isSymLink())
        return {};
    QFile file(path);
    if (!file.remove())
        return Error{QStringLiteral("Could not remove ") + path + QStringLiteral(": ") + file.errorString()};
    return {};
}
