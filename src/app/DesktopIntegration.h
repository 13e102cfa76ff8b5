#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

class AudioDevicesNotifier;
class LogService;
class SettingsNotifier;
class Tray;
class UpdateService;
class WindowManager;

// The program as a desktop tray utility: the tray icon with its menu and
// clicks, what a request to close the window means, how the program quits
// (from the tray, a shortcut, or the system), and the update check shortly
// after launch. Where the system can make a device the default, the tray
// menu lists the devices by the names the user sees, to switch in one click.
class DesktopIntegration final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopIntegration)

public:
    struct Options
    {
        std::chrono::milliseconds launchCheckDelay{3000};
        // How long a window hidden in a tray that went away waits for one
        // to come back (a panel that restarts) before it is shown.
        std::chrono::milliseconds trayGoneWait{5000};
        // Ends the event loop; QCoreApplication::exit(0) unless given.
        std::function<void()> quitApplication;
    };

    DesktopIntegration(WindowManager &windows, Tray &tray, SettingsNotifier &settings, AudioDevicesNotifier &devices,
                       UpdateService &updates, LogService &log, Options options, QObject *parent = nullptr);
    ~DesktopIntegration() override;

    // Once the window's content is built (and, unless it starts hidden,
    // shown): sets the tray up, and schedules the launch update check, shown
    // at `place`. Close requests are answered from the start.
    void start(QWidget *place);

    // The window manager's close request: hide to the tray or end the program.
    void onWindowClose();
    // "Quit" in the tray menu (or Ctrl+Q): ends the program, hidden window or not.
    void quit();
    // The tray icon is up: a hidden window can be brought back.
    bool hasTray() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _initSystemTray();
    void _setMenu();
    void _bringBack(const QString &activationToken);
    void _onTrayAvailability();
    QCoro::Task<> _makeDefault(QString deviceId, QString name);
    void _checkForUpdatesOnLaunch();

    WindowManager &_windows;
    Tray &_tray;
    SettingsNotifier &_settings;
    AudioDevicesNotifier &_devices;
    UpdateService &_updates;
    LogService &_log;
    Options _options;
    QPointer<QWidget> _place;
    bool _started = false;
};
