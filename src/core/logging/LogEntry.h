#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// How grave an entry is. Its text ("INFO", "WARN", "ERROR") belongs to the
// line form alone.
enum class LogLevel {
    info,
    warn,
    error,
};

// One record of the diagnostic log.
class LogEntry final
{
public:
    LogEntry(QDateTime timestamp, LogLevel level, QString source, QString message,
             std::optional<QString> detail = std::nullopt);

    const QDateTime &timestamp() const { return _timestamp; }
    LogLevel level() const { return _level; }
    const QString &source() const { return _source; }
    const QString &message() const { return _message; }
    const std::optional<QString> &detail() const { return _detail; }

    // "[HH:mm:ss.SSS] [LEVEL] [source] message", then " | detail" when there is one.
    QString toString() const;

private:
    QDateTime _timestamp;
    LogLevel _level;
    QString _source;
    QString _message;
    std::optional<QString> _detail;
};
