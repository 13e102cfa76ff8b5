/*
 * Builds the shared services and state holders on first request and owns them from then on. Each
 * accessor returns the same instance at every call and first builds what that instance needs
 * through the other accessors, so callers need no set order, except that a replacement device
 * service must be given before the device notifier exists.
 */
#include "providers/ProviderRegistry.h"

#include "core/theme/ThemeNotifier.h"
#include "platform/LoginItem.h"
#include "providers/AudioDevicesNotifier.h"
#include "providers/SettingsNotifier.h"
#include "services/AudioDeviceService.h"

#include <QCoreApplication>

ProviderRegistry::ProviderRegistry(StorageService &storage, LogService &log, QObject *parent)
    : ProviderRegistry(storage, log, Options(), parent)
{}

ProviderRegistry::ProviderRegistry(StorageService &storage, LogService &log, Options options, QObject *parent)
    : QObject(parent)
    , _storage(storage)
    , _log(log)
    , _options(options)
{}

// The holder goes before the service it calls.
ProviderRegistry::~ProviderRegistry()
{
    // Reset by hand so that the order doesn't hang on how the members are declared.
    _audioDevices.reset();
    _audioDeviceService.reset();
}

void ProviderRegistry::overrideAudioDeviceService(std::unique_ptr<AudioDeviceService> service)
{
    // An existing notifier would go on calling the service that is destroyed here.
    Q_ASSERT(!_audioDevices);
    _audioDeviceService = std::move(service);
}

AudioDeviceService &ProviderRegistry::audioDeviceService()
{
    // A service given by the override is found here, so the real one isn't built.
    if (!_audioDeviceService)
        _audioDeviceService = std::make_unique<AudioDeviceService>(log(), _options.enumerationTimeLimit);
    return *_audioDeviceService;
}

AudioDevicesNotifier &ProviderRegistry::audioDevices()
{
    if (!_audioDevices)
        _audioDevices =
            std::make_unique<AudioDevicesNotifier>(audioDeviceService(), storage(), log(), _options.deviceCheckPeriod);
    return *_audioDevices;
}

LoginItem &ProviderRegistry::loginItem()
{
    if (!_loginItem)
        _loginItem = LoginItem::forThisSystem(QCoreApplication::applicationFilePath());
    return *_loginItem;
}

SettingsNotifier &ProviderRegistry::settings()
{
    if (!_settings)
        _settings = std::make_unique<SettingsNotifier>(storage(), loginItem(), log());
    return *_settings;
}

ThemeNotifier &ProviderRegistry::theme()
{
    if (!_theme)
        _theme = std::make_unique<ThemeNotifier>();
    return *_theme;
}
