#include "app/DesktopIntegration.h"

#include "core/logging/LogService.h"
#include "platform/Tray.h"
#include "platform/WindowManager.h"
#include "providers/SettingsNotifier.h"
#include "services/UpdateService.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>

DesktopIntegration::DesktopIntegration(WindowManager &windows, Tray &tray, SettingsNotifier &settings,
                                       UpdateService &updates, LogService &log, Options options, QObject *parent)
    : QObject(parent)
    , _windows(windows)
    , _tray(tray)
    , _settings(settings)
    , _updates(updates)
    , _log(log)
    , _options(std::move(options))
{
    // A quit asked by the system (log-out, shut-down, the application menu)
    // ends the program; only the user's close of the window is a close request.
    if (qApp) {
        qApp->installEventFilter(this);
        if (auto *gui = qobject_cast<QGuiApplication *>(qApp))
            connect(gui, &QGuiApplication::commitDataRequest, this, [this] { (void)_windows.setPreventClose(false); });
    }
}

DesktopIntegration::~DesktopIntegration()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool DesktopIntegration::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && event->type() == QEvent::Quit)
        (void)_windows.setPreventClose(false);
    return QObject::eventFilter(watched, event);
}

void DesktopIntegration::start(QWidget *place)
{
    if (_started)
        return;
    _started = true;
    _place = place;
    connect(&_windows, &WindowManager::closeRequested, this, &DesktopIntegration::onWindowClose);
    _initSystemTray();
    _checkForUpdatesOnLaunch();
}

void DesktopIntegration::_initSystemTray()
{
    // A failure leaves the program without a tray icon; the window still works.
    if (!_tray.initialise(QStringLiteral("Sonalyn"), QStringLiteral(":/icon.png"), QStringLiteral("Sonalyn")))
        return;
    (void)_tray.setContextMenu({{QStringLiteral("Show Sonalyn"),
                                 [this] {
                                     if (_windows.show())
                                         (void)_windows.focus();
                                 }},
                                {QString(), {}},
                                {QStringLiteral("Quit"), [this] { quit(); }}});
    connect(&_tray, &Tray::mouseEvent, this, [this](Tray::MouseEvent event) {
        if (event == Tray::MouseEvent::leftMouseUp) {
            (void)_windows.show();
            (void)_windows.focus();
        } else if (event == Tray::MouseEvent::rightMouseUp) {
            _tray.popUpContextMenu();
        }
    });
}

void DesktopIntegration::_checkForUpdatesOnLaunch()
{
    QTimer::singleShot(_options.launchCheckDelay, this, [this] {
        if (!_place || !_place->isVisible() || !_settings.state()->autoUpdate())
            return;
        _updates.checkOnStartup(_place);
    });
}

void DesktopIntegration::onWindowClose()
{
    if (_settings.state()->minimizeToTray()) {
        // Without a tray icon there would be no way back to a hidden window.
        if (!_tray.isAvailable()) {
            (void)_windows.minimize();
            return;
        }
        (void)_windows.hide();
        // The shell's line, as the log has always had it.
        _log.info(QStringLiteral("AppShell"), QStringLiteral("Minimized to tray"));
        return;
    }
    (void)_windows.setPreventClose(false);
    (void)_windows.close();
}

void DesktopIntegration::quit()
{
    // Dialogs over the window close with it.
    (void)_windows.setPreventClose(false);
    (void)_windows.close();
    if (_options.quitApplication)
        _options.quitApplication();
    else
        QCoreApplication::exit(0); // not quit(): that asks every window again, and a hidden one may refuse
}
