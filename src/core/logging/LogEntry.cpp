#include "core/logging/LogEntry.h"

#include <QLocale>

LogEntry::LogEntry(QDateTime timestamp, QString level, QString source, QString message, std::optional<QString> detail)
    : _timestamp(std::move(timestamp))
    , _level(std::move(level))
    , _source(std::move(source))
    , _message(std::move(message))
    , _detail(std::move(detail))
{}

QString LogEntry::toString() const
{
    static const QLocale usEnglish(QLocale::English, QLocale::UnitedStates);
    QString line = QLatin1Char('[') + usEnglish.toString(_timestamp, QStringLiteral("HH:mm:ss.zzz")) +
                   QStringLiteral("] [") + _level + QStringLiteral("] [") + _source + QStringLiteral("] ") + _message;
    if (_detail)
        line += QStringLiteral(" | ") + *_detail;
    return line;
}
