#include "core/logging/LogService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMetaObject>

LogService::LogService(DirectoryFn appSupportDir, ClockFn clock, QObject *parent)
    : QObject(parent)
    , _appSupportDir(appSupportDir ? std::move(appSupportDir) : DirectoryFn([] { return QString(); }))
    , _clock(clock ? std::move(clock) : ClockFn(&QDateTime::currentDateTime))
{
    _pruneTimer.setSingleShot(true);
    _pruneTimer.setTimerType(Qt::VeryCoarseTimer);
    connect(&_pruneTimer, &QTimer::timeout, this, &LogService::pruneOldFiles);
}

LogService::~LogService()
{
    flush();
}

QCoro::Task<> LogService::init()
{
    const QString base = _appSupportDir();
    if (base.isEmpty())
        co_return;
    const QString logsDir = base + QStringLiteral("/logs");
    if (!QDir().mkpath(logsDir) || !QFileInfo(logsDir).isDir())
        co_return;
    static const QLocale usEnglish(QLocale::English, QLocale::UnitedStates);
    _filePath = logsDir + QStringLiteral("/sonalyn-") +
                usEnglish.toString(_clock().date(), QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log");
    _logsDir = logsDir;
    pruneOldFiles();
    co_return;
}

namespace {

// The day of a daily log named "sonalyn-yyyy-MM-dd.log"; invalid for any
// other name. (Not by a regular expression: it would load and compile its
// engine at every start for this one look.)
QDate dayOfLogFile(const QString &name)
{
    static constexpr QLatin1StringView prefix("sonalyn-"), suffix(".log");
    constexpr qsizetype dateLength = 10;
    if (name.size() != prefix.size() + dateLength + suffix.size() || !name.startsWith(prefix) || !name.endsWith(suffix))
        return {};
    return QDate::fromString(name.mid(prefix.size(), dateLength), QStringLiteral("yyyy-MM-dd"));
}

} // namespace

void LogService::pruneOldFiles()
{
    if (_logsDir.isEmpty())
        return;
    const QDate oldestKept = _clock().date().addDays(-(KeptDays - 1));
    const QFileInfoList files = QDir(_logsDir).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &file : files) {
        // Ours only: a daily log by its exact name, a file and not a link.
        const QDate day = dayOfLogFile(file.fileName());
        if (day.isValid() && day < oldestKept && !file.isSymLink())
            QFile::remove(file.filePath());
    }
    // Again just after the next midnight, for a program that runs for days.
    const QDateTime now = _clock();
    const qint64 untilTomorrow = now.msecsTo(QDateTime(now.date().addDays(1), QTime(0, 0)));
    _pruneTimer.start(std::chrono::milliseconds(std::max<qint64>(untilTomorrow, 0) + 1000));
}

void LogService::log(LogLevel level, const QString &source, const QString &message, std::optional<QString> detail)
{
    _entries.emplace_back(_clock(), level, source, message, std::move(detail));
    while (qsizetype(_entries.size()) > MaxEntries)
        _entries.pop_front();
    if (!_filePath.isEmpty()) {
        _pendingLines.append(_entries.back().toString().toUtf8() + '\n');
        _scheduleWrite();
    }
}

void LogService::info(const QString &source, const QString &message)
{
    log(LogLevel::info, source, message);
}

void LogService::warn(const QString &source, const QString &message)
{
    log(LogLevel::warn, source, message);
}

void LogService::error(const QString &source, const QString &message, std::optional<QString> detail)
{
    log(LogLevel::error, source, message, std::move(detail));
}

QList<LogEntry> LogService::entries() const
{
    return QList<LogEntry>(_entries.begin(), _entries.end());
}

QString LogService::exportText() const
{
    QStringList lines;
    lines.reserve(qsizetype(_entries.size()));
    for (const LogEntry &entry : _entries)
        lines.append(entry.toString());
    return lines.join(QLatin1Char('\n'));
}

void LogService::clear()
{
    _entries.clear();
}

void LogService::_scheduleWrite()
{
    if (_writeScheduled)
        return;
    _writeScheduled = true;
    QMetaObject::invokeMethod(this, &LogService::flush, Qt::QueuedConnection);
}

void LogService::flush()
{
    _writeScheduled = false;
    if (_pendingLines.isEmpty())
        return;
    const QByteArrayList lines = std::exchange(_pendingLines, {});
    // Appends run one after another through this one writer, so the file
    // keeps the call order. A failure only loses the file copy of the lines.
    QFile file(_filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    for (const QByteArray &line : lines)
        if (file.write(line) != line.size())
            break;
}
