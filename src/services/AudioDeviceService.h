#pragma once

#include "models/AudioDevice.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>

#include <qcoro/qcorotask.h>

#include <chrono>

class LogService;
class QProcess;
class SoundServerDevices;

// Which audio devices the machine has now: from the JSON report of
// `system_profiler SPAudioDataType -json` on macOS, or wherever that tool is
// on PATH; otherwise, on Linux, from the sound server. Two placeholders when
// the source fails or reports none. Never fails and never returns an empty list.
class AudioDeviceService : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AudioDeviceService)

public:
    static constexpr std::chrono::milliseconds DefaultTimeLimit{10000};
    // Output beyond this is no report the tool would write.
    static constexpr qint64 MaxReportSize = 64 * 1024 * 1024;

    explicit AudioDeviceService(LogService &log, std::chrono::milliseconds timeLimit = DefaultTimeLimit,
                                QObject *parent = nullptr);
    ~AudioDeviceService() override;

    virtual QCoro::Task<QList<AudioDevice>> getDevices();
    static QList<AudioDevice> _getPlatformStubs();

    // How walking one report ended.
    struct ReportWalk
    {
        enum class Outcome { walked, emptyOutput, noAudioData, failed };
        Outcome outcome = Outcome::walked;
        QList<AudioDevice> devices; // on failure: those found before it
        QString failure;
    };
    static ReportWalk walkReport(const QByteArray &report);

    // Kills every system_profiler still running (at quit).
    void stopChildren();

    // True while the system reports device changes as they happen (the
    // Linux sound server, once asked), so devicesChanged will come.
    bool isWatchingForChanges() const;

signals:
    // The system reported a device added or removed.
    void devicesChanged();

private:
    static bool _usesSystemProfiler();
    QCoro::Task<QList<AudioDevice>> _getMacOSDevices();
    QCoro::Task<QList<AudioDevice>> _getLinuxDevices();

    LogService &_log;
    std::chrono::milliseconds _timeLimit;
    QSet<QProcess *> _children;
    SoundServerDevices *_soundServer = nullptr; // made at first use, on Linux
};
