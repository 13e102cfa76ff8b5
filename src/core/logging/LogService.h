#pragma once

#include "core/logging/LogEntry.h"

#include <QByteArrayList>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <deque>
#include <functional>
#include <optional>

// The one diagnostic log: the newest 5000 entries in memory, and every entry
// appended to a file named for the day the service was initialised. The
// daily files of the last 14 days are kept, older ones deleted. Logging
// never fails for its caller.
class LogService final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LogService)

public:
    static constexpr qsizetype MaxEntries = 5000;
    // Daily files kept, today's included.
    static constexpr int KeptDays = 14;

    using DirectoryFn = std::function<QString()>;
    using ClockFn = std::function<QDateTime()>;

    // `appSupportDir` names the folder the "logs" folder goes in; empty: memory only.
    explicit LogService(DirectoryFn appSupportDir, ClockFn clock = {}, QObject *parent = nullptr);
    ~LogService() override;

    // Prepares the day's log file; on any failure the log stays in memory only.
    QCoro::Task<> init();

    void log(LogLevel level, const QString &source, const QString &message,
             std::optional<QString> detail = std::nullopt);
    void info(const QString &source, const QString &message);
    void warn(const QString &source, const QString &message);
    void error(const QString &source, const QString &message, std::optional<QString> detail = std::nullopt);

    // A copy, oldest first.
    QList<LogEntry> entries() const;
    // Every entry's line, oldest first, joined by line feeds.
    QString exportText() const;
    void clear();

    // The file lines go to, or empty while logging to memory only.
    QString logFilePath() const { return _filePath; }
    // Writes out the lines still waiting for their append.
    void flush();
    // Deletes our daily files older than KeptDays (and nothing else); done at
    // init and just after each midnight.
    void pruneOldFiles();

private:
    void _scheduleWrite();

    DirectoryFn _appSupportDir;
    ClockFn _clock;
    std::deque<LogEntry> _entries;
    QString _filePath;
    QString _logsDir;
    QTimer _pruneTimer;
    QByteArrayList _pendingLines;
    bool _writeScheduled = false;
};
