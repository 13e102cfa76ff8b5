/*
 * Chooses the device source at run time and supplies the fallback for the optional actions: a
 * source that doesn't override them answers with one shared error.
 */
#include "platform/DeviceSource.h"

#include "platform/SystemProfilerSource.h"

#include <QCoreApplication>
#include <QStandardPaths>

#ifdef Q_OS_LINUX
#include "platform/SoundServerSource.h"
#endif

std::unique_ptr<DeviceSource> DeviceSource::forThisSystem(LogService &log)
{
#ifdef Q_OS_LINUX
    // Only Linux checks that the program exists; elsewhere its source is created even when the
    // program can't be found.
    if (QStandardPaths::findExecutable(QLatin1StringView(SystemProfilerSource::Program)).isEmpty())
        return std::make_unique<SoundServerSource>(log);
#endif
    return std::make_unique<SystemProfilerSource>(log);
}

namespace {
Error unsupported()
{
    return Error{QCoreApplication::translate("DeviceSource", "This system's device list can't do that")};
}
} // namespace

QCoro::Task<Result<>> DeviceSource::makeDefault(QString)
{
    co_return unsupported();
}

QCoro::Task<Result<>> DeviceSource::playTestSound(QString)
{
    co_return unsupported();
}

Result<std::unique_ptr<LevelMeter>> DeviceSource::startLevelMeter(const QString &)
{
    return unsupported();
}
