#pragma once

#include <QObject>

#include <chrono>
#include <memory>

class AudioDeviceService;
class AudioDevicesNotifier;
class LogService;
class LoginItem;
class SettingsNotifier;
class StorageService;
class ThemeNotifier;

// The composition root: every shared service and state holder, each made at
// its first use and kept until the program ends. The store and the log are
// handed in already open.
class ProviderRegistry final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProviderRegistry)

public:
    struct Options
    {
        std::chrono::milliseconds deviceCheckPeriod{5000};
        std::chrono::milliseconds enumerationTimeLimit{10000};
    };

    ProviderRegistry(StorageService &storage, LogService &log, QObject *parent = nullptr);
    ProviderRegistry(StorageService &storage, LogService &log, Options options, QObject *parent = nullptr);
    ~ProviderRegistry() override;

    // Pre-sets the enumeration service, before its first use (as tests do).
    void overrideAudioDeviceService(std::unique_ptr<AudioDeviceService> service);

    StorageService &storage() { return _storage; }
    LogService &log() { return _log; }
    AudioDeviceService &audioDeviceService();
    AudioDevicesNotifier &audioDevices();
    // This program's start-at-login entry, for the running executable.
    LoginItem &loginItem();
    SettingsNotifier &settings();
    ThemeNotifier &theme();

    bool hasAudioDevices() const { return bool(_audioDevices); }
    bool hasSettings() const { return bool(_settings); }

    // Calls `onState` now and on every new state of `holder`, for as long as
    // `receiver` lives: how a widget watches a holder.
    template <typename Holder, typename Fn> static void watch(Holder &holder, QObject *receiver, Fn onState)
    {
        onState(*holder.state());
        QObject::connect(&holder, &Holder::stateChanged, receiver, [&holder, onState] { onState(*holder.state()); });
    }

private:
    StorageService &_storage;
    LogService &_log;
    Options _options;
    std::unique_ptr<AudioDeviceService> _audioDeviceService;
    std::unique_ptr<AudioDevicesNotifier> _audioDevices;
    std::unique_ptr<LoginItem> _loginItem;
    std::unique_ptr<SettingsNotifier> _settings;
    std::unique_ptr<ThemeNotifier> _theme;
};
