#pragma once

#include "app/DesktopIntegration.h"
#include "app/SingleInstance.h"
#include "app/SonalynApp.h"
#include "app/WidgetUpdatePrompter.h"
#include "core/Result.h"
#include "core/logging/LogService.h"
#include "core/storage/StorageService.h"
#include "services/UpdateService.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

class AppShell;
class AudioDevicesNotifier;
class DeviceMemory;
class PreferredDefaults;
class PreferredOrder;
class DeviceSource;
class FileChooser;
class LoginItem;
class SettingsNotifier;
class ThemeNotifier;
class ThemePreferences;
class Tray;
class UrlOpener;
class WindowManager;

// The composition root: makes every service, holder and the UI, in the
// order of start-up, and hands each what it uses. Nothing else creates or
// looks up a long-lived object.
class AppRoot final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppRoot)

public:
    // The system facilities the program runs on (Qt's in the program, fakes in tests).
    struct Platform
    {
        WindowManager &windows;
        Tray &tray;
        UrlOpener &opener;
        FileChooser &files;
        // Puts the UI into the main window.
        std::function<void(QWidget *)> setContent;
    };

    struct Options
    {
        std::function<QString()> documentsDir;  // the user's documents folder by default
        std::function<QString()> appSupportDir; // the application-support folder by default
        std::chrono::milliseconds deviceCheckPeriod{5000};
        std::chrono::milliseconds enumerationTimeLimit{10000};
        // The device source; the one for this system by default.
        std::function<std::unique_ptr<DeviceSource>(LogService &)> deviceSource;
        UpdateService::Options update;
        DesktopIntegration::Options desktop;
        // Started by the start-at-login entry: the window stays hidden when
        // the tray icon is there to bring it back.
        bool startedAtLogin = false;
    };

    explicit AppRoot(Platform platform);
    AppRoot(Platform platform, Options options, QObject *parent = nullptr);
    ~AppRoot() override;

    // The start-up sequence; a failed step ends it there.
    QCoro::Task<Result<>> start();
    // Writes out what is still queued, within bounds; at exit.
    void finish();

    // What start() made, for the host and for tests.
    StorageService &storage() { return _storage; }
    LogService &log() { return _log; }
    DeviceMemory &memory() { return *_memory; }
    AudioDevicesNotifier &devices() { return *_devices; }
    PreferredOrder &order() { return *_order; }
    SettingsNotifier &settings() { return *_settings; }
    ThemeNotifier &theme() { return *_theme; }
    ThemePreferences &appearance() { return *_appearance; }
    UpdateService &updates() { return *_updates; }
    LoginItem &loginItem() { return *_loginItem; }
    DesktopIntegration &desktop() { return *_desktop; }
    SonalynApp *app() const { return _app; }
    AppShell *shell() const;

private:
    Result<> _prepareWindow();
    void _buildServices();
    void _buildUi();
    void _startDesktop();
    SingleInstance::ShowHandler _showForAnother();
    SingleInstance::CommandHandler _commandsForAnother();

    Platform _platform;
    Options _options;
    LogService _log;
    StorageService _storage;
    WidgetUpdatePrompter _prompter;
    // Made by start(), once the store and the log are open, in this order.
    std::unique_ptr<DeviceSource> _deviceSource;
    std::unique_ptr<DeviceMemory> _memory;
    std::unique_ptr<AudioDevicesNotifier> _devices;
    std::unique_ptr<PreferredOrder> _order;
    std::unique_ptr<PreferredDefaults> _preferred;
    std::unique_ptr<LoginItem> _loginItem;
    std::unique_ptr<SettingsNotifier> _settings;
    std::unique_ptr<ThemeNotifier> _theme;
    std::unique_ptr<ThemePreferences> _appearance;
    std::unique_ptr<UpdateService> _updates;
    std::unique_ptr<DesktopIntegration> _desktop;
    QPointer<SonalynApp> _app; // owned by the main window; removed first at the end
    SingleInstance _instance;
};
