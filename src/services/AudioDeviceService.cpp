#include "services/AudioDeviceService.h"

#include "core/logging/LogService.h"
#include "platform/DeviceSource.h"

#include <QCoreApplication>

AudioDeviceService::AudioDeviceService(DeviceSource &source, LogService &log, std::chrono::milliseconds timeLimit,
                                       QObject *parent)
    : QObject(parent)
    , _source(source)
    , _log(log)
    , _timeLimit(timeLimit)
{
    connect(&_source, &DeviceSource::devicesChanged, this, &AudioDeviceService::devicesChanged);
    // Quitting never waits for, or leaves behind, a running enumeration.
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &AudioDeviceService::stopChildren);
}

AudioDeviceService::~AudioDeviceService() = default;

void AudioDeviceService::stopChildren()
{
    _source.stop();
}

bool AudioDeviceService::isWatchingForChanges() const
{
    return _source.isWatchingForChanges();
}

QCoro::Task<QList<AudioDevice>> AudioDeviceService::getDevices()
{
    _log.info(QLatin1StringView(DeviceSource::LogSource), QStringLiteral("Starting device enumeration"));
    co_return co_await _source.listDevices(_timeLimit);
}
