#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// One record of the diagnostic log.
class LogEntry final
{
public:
    LogEntry(QDateTime timestamp, QString level, QString source, QString message,
             std::optional<QString> detail = std::nullopt);

    const QDateTime &timestamp() const { return _timestamp; }
    const QString &level() const { return _level; }
    const QString &source() const { return _source; }
    const QString &message() const { return _message; }
    const std::optional<QString> &detail() const { return _detail; }

    // "[HH:mm:ss.SSS] [LEVEL] [source] message", then " | detail" when there is one.
    QString toString() const;

private:
    QDateTime _timestamp;
    QString _level;
    QString _source;
    QString _message;
    std::optional<QString> _detail;
};
