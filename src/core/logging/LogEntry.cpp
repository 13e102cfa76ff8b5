/*
 * Holds one log record and renders it as a single line of text, such as "[09:05:07.042] [INFO]
 * [main] Sonalyn starting up".
 */
#include "core/logging/LogEntry.h"

#include <QLocale>

LogEntry::LogEntry(QDateTime timestamp, LogLevel level, QString source, QString message, std::optional<QString> detail)
    : _timestamp(std::move(timestamp))
    , _level(level)
    , _source(std::move(source))
    , _message(std::move(message))
    , _detail(std::move(detail))
{}

namespace {

QLatin1StringView text(LogLevel level)
{
    switch (level) {
    case LogLevel::info:
        return QLatin1StringView("INFO");
    case LogLevel::warn:
        return QLatin1StringView("WARN");
    case LogLevel::error:
        // Errors share the final return with any value outside the enum, so every path gives a
        // text.
        break;
    }
    return QLatin1StringView("ERROR");
}

} // namespace

QString LogEntry::toString() const
{
    // A fixed locale keeps the time's digits the same whatever the user's language.
    static const QLocale usEnglish(QLocale::English, QLocale::UnitedStates);
    QString line = QLatin1Char('[') + usEnglish.toString(_timestamp, QStringLiteral("HH:mm:ss.zzz")) +
                   QStringLiteral("] [") + text(_level) + QStringLiteral("] [") + _source + QStringLiteral("] ") +
                   _message;
    if (_detail)
        line += QStringLiteral(" | ") + *_detail;
    return line;
}
