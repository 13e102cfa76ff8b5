#pragma once

#include "platform/DeviceSource.h"

#include <QByteArray>
#include <QSet>

class QProcess;

// The devices in the JSON report of `system_profiler SPAudioDataType -json`,
// run from PATH without a shell.
class SystemProfilerSource final : public DeviceSource
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SystemProfilerSource)

public:
    static constexpr const char *Program = "system_profiler";
    // Output beyond this is no report the tool would write.
    static constexpr qint64 DefaultMaxReportSize = 64 * 1024 * 1024;

    explicit SystemProfilerSource(LogService &log, qint64 maxReportSize = DefaultMaxReportSize,
                                  QObject *parent = nullptr);
    ~SystemProfilerSource() override;

    QCoro::Task<QList<AudioDevice>> listDevices(std::chrono::milliseconds limit) override;
    Facts facts() const override;
    QString whyNone() const override { return QStringLiteral("system_profiler reports none"); }
    // Kills every system_profiler still running.
    void stop() override;

    // How walking one report ended.
    struct ReportWalk
    {
        enum class Outcome { walked, emptyOutput, noAudioData, failed };
        Outcome outcome = Outcome::walked;
        QList<AudioDevice> devices; // on failure: those found before it
        QString failure;
    };
    static ReportWalk walkReport(const QByteArray &report);

private:
    LogService &_log;
    qint64 _maxReportSize;
    QSet<QProcess *> _children;
};
