#include "platform/XdgLoginItem.h"

#include <QStandardPaths>

XdgLoginItem::XdgLoginItem(QString program)
    : _program(std::move(program))
{}

QString XdgLoginItem::entryPath() const
{
    // Looked up at each use: it follows XDG_CONFIG_HOME and HOME as they are now.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config.isEmpty() ? QString() : config + QStringLiteral("/autostart/sonalyn.desktop");
}

Result<> XdgLoginItem::setEnabled(bool enabled)
{
    return enabled ? writeEntry(entryPath(), entryText(_program)) : removeEntry(entryPath());
}

QString XdgLoginItem::execWord(const QString &program)
{
    // Always quoted, so no character of the path can split or expand it;
    // inside quotes these four need a backslash.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // A lone % would start a field code.
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // Then the escapes of any string value in the file.
    QString value;
    for (const QChar c : std::as_const(quoted)) {
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            value += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

QByteArray XdgLoginItem::entryText(const QString &program)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Sonalyn\n"
                          "Comment=Persistent custom names for your audio devices\n"
                          "Exec=%1 %2\n"
                          "Icon=com.nimbrel.sonalyn\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(execWord(program), QLatin1StringView(AtLoginOption))
        .toUtf8();
}
