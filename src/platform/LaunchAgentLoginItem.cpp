/*
 * Switches start at log-in on or off by writing or removing one property list in the user's home,
 * with the bundle identifier as both its file name and its label.
 */
#include "platform/LaunchAgentLoginItem.h"

#include "platform/UserDirs.h"

#include <QDir>

LaunchAgentLoginItem::LaunchAgentLoginItem(QString program)
    : _program(std::move(program))
{}

QString LaunchAgentLoginItem::entryPath() const
{
    return QDir::homePath() + QStringLiteral("/Library/LaunchAgents/") + QLatin1String(UserDirs::BundleIdentifier) +
           QStringLiteral(".plist");
}

Result<> LaunchAgentLoginItem::setEnabled(bool enabled)
{
    return enabled ? writeEntry(entryPath(), entryText(_program)) : removeEntry(entryPath());
}

QByteArray LaunchAgentLoginItem::entryText(const QString &program)
{
    // The program and its option are separate array entries, so a path with spaces needs no
    // quoting. The path is escaped for XML: "/opt/A&B" is written as "/opt/A&amp;B". One arg()
    // call fills all three places in a single pass; chained calls would also replace a "%3" that
    // happened to be in the path.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                          "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                          "<plist version=\"1.0\">\n"
                          "<dict>\n"
                          "\t<key>Label</key>\n"
                          "\t<string>%1</string>\n"
                          "\t<key>ProgramArguments</key>\n"
                          "\t<array>\n"
                          "\t\t<string>%2</string>\n"
                          "\t\t<string>%3</string>\n"
                          "\t</array>\n"
                          "\t<key>RunAtLoad</key>\n"
                          "\t<true/>\n"
                          "</dict>\n"
                          "</plist>\n")
        .arg(QLatin1String(UserDirs::BundleIdentifier), program.toHtmlEscaped(), QLatin1StringView(AtLoginOption))
        .toUtf8();
}
