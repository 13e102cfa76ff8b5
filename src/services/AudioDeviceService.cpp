/*
 * Passes device requests on to one DeviceSource and relays that source's change signals under the
 * same names, so a user of the service can connect to it alone. To a listing it adds the time
 * limit given at construction and, before it starts, a log line. The source and the log are held
 * by reference and must outlive the service. When the application is about to quit, the source is
 * stopped.
 */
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
    connect(&_source, &DeviceSource::defaultsChanged, this, &AudioDeviceService::defaultsChanged);
    connect(&_source, &DeviceSource::watchingChanged, this, &AudioDeviceService::watchingChanged);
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
    // Asked before the listing starts, so it tells how earlier ones went: while the source counts
    // as failing, another attempt adds no line to the log.
    if (!_source.isFailing())
        _log.info(QLatin1StringView(DeviceSource::LogSource), QStringLiteral("Starting device enumeration"));
    co_return co_await _source.listDevices(_timeLimit);
}

DeviceSource::Capabilities AudioDeviceService::capabilities() const
{
    return _source.capabilities();
}

DeviceSource::Facts AudioDeviceService::facts() const
{
    return _source.facts();
}

QCoro::Task<Result<>> AudioDeviceService::makeDefault(QString deviceId)
{
    return _source.makeDefault(std::move(deviceId));
}

QCoro::Task<Result<>> AudioDeviceService::playTestSound(QString deviceId)
{
    return _source.playTestSound(std::move(deviceId));
}

Result<std::unique_ptr<LevelMeter>> AudioDeviceService::startLevelMeter(const QString &deviceId)
{
    return _source.startLevelMeter(deviceId);
}
