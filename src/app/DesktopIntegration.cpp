#include "app/DesktopIntegration.h"

#include "core/logging/LogService.h"
#include "models/DeviceTwins.h"
#include "platform/Tray.h"
#include "platform/WindowManager.h"
#include "providers/AudioDevicesNotifier.h"
#include "providers/SettingsNotifier.h"
#include "services/UpdateService.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>

DesktopIntegration::DesktopIntegration(WindowManager &windows, Tray &tray, SettingsNotifier &settings,
                                       AudioDevicesNotifier &devices, UpdateService &updates, LogService &log,
                                       Options options, QObject *parent)
    : QObject(parent)
    , _windows(windows)
    , _tray(tray)
    , _settings(settings)
    , _devices(devices)
    , _updates(updates)
    , _log(log)
    , _options(std::move(options))
{
    connect(&_windows, &WindowManager::closeRequested, this, &DesktopIntegration::onWindowClose);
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
    _initSystemTray();
    _checkForUpdatesOnLaunch();
}

void DesktopIntegration::_initSystemTray()
{
    // Without a tray host now the icon waits for one (at log-in, autostart
    // entries start in no fixed order): the menu and clicks are set up all
    // the same. The window still works without it.
    (void)_tray.initialise(QStringLiteral("Sonalyn"), QStringLiteral(":/icon.rgba"), QStringLiteral("Sonalyn"));
    _setMenu();
    // A notification (an update found while the window was hidden) brings it back.
    connect(&_tray, &Tray::messageClicked, this, [this](const QString &token) { _bringBack(token); });
    connect(&_tray, &Tray::mouseEvent, this, [this](Tray::MouseEvent event, const QString &token) {
        if (event == Tray::MouseEvent::leftMouseUp)
            _bringBack(token);
        else if (event == Tray::MouseEvent::rightMouseUp)
            _tray.popUpContextMenu();
    });
    connect(&_tray, &Tray::availabilityChanged, this, &DesktopIntegration::_onTrayAvailability);
    // The quick switch follows renames, devices coming and going, and defaults.
    if (_devices.capabilities().defaults)
        connect(&_devices, &StateNotifier::stateChanged, this, &DesktopIntegration::_setMenu);
}

void DesktopIntegration::_onTrayAvailability()
{
    if (_tray.isAvailable())
        return;
    // A window hidden in the tray would have no way back: it comes back
    // itself unless a tray does first.
    QTimer::singleShot(_options.trayGoneWait, this, [this] {
        if (!_tray.isAvailable() && !_windows.isShown())
            (void)_windows.show();
    });
}

bool DesktopIntegration::hasTray() const
{
    return _started && _tray.isAvailable();
}

void DesktopIntegration::_bringBack(const QString &activationToken)
{
    if (_windows.show())
        (void)_windows.focus(activationToken);
}

void DesktopIntegration::_setMenu()
{
    QList<Tray::MenuItem> items;
    QString defaultOutput;
    QString why; // the one line that says why there is nothing to switch to
    const DeviceListState &state = *_devices.state();
    if (_devices.capabilities().defaults && state.isData()) {
        const QHash<QString, QString> twins = DeviceTwins::details(state.devices());
        for (const AudioDeviceType type : {AudioDeviceType::output, AudioDeviceType::input}) {
            QList<Tray::MenuItem> section;
            for (const AudioDevice &device : state.devices()) {
                if (device.type() != type || device.isPlaceholder())
                    continue;
                const QString id = device.id(), name = DeviceTwins::label(device, twins);
                // Hiding a device never hides where the sound goes.
                if (device.isDefault() && type == AudioDeviceType::output)
                    defaultOutput = name;
                if (state.isHidden(id))
                    continue;
                section.append(Tray::MenuItem::choice(
                    id, name, [this, id, name] { _makeDefault(id, name); }, device.isDefault()));
            }
            if (section.isEmpty())
                continue;
            items.append(Tray::MenuItem::heading(type == AudioDeviceType::output ? tr("Outputs") : tr("Inputs")));
            items.append(section);
        }
        if (state.unreachable())
            why = tr("Can't reach the sound server (%1 or %2)")
                      .arg(QStringLiteral("PulseAudio"), QStringLiteral("PipeWire"));
        else if (state.devices().isEmpty())
            why = tr("The sound server reports no devices");
        if (!why.isEmpty())
            items.append(Tray::MenuItem::heading(why));
        if (!items.isEmpty())
            items.append(Tray::MenuItem::separator());
    }
    items.append(Tray::MenuItem::action(tr("Show Sonalyn"), [this] { _bringBack(QString()); }));
    items.append(Tray::MenuItem::separator());
    items.append(Tray::MenuItem::action(tr("Quit"), [this] { quit(); }));
    (void)_tray.setContextMenu(items);
    const QString under = defaultOutput.isEmpty() ? why : defaultOutput;
    _tray.setToolTip(under.isEmpty() ? QStringLiteral("Sonalyn") : QStringLiteral("Sonalyn\n") + under);
}

QCoro::Task<> DesktopIntegration::_makeDefault(QString deviceId, QString name)
{
    QPointer<DesktopIntegration> self(this);
    const Result<> made = co_await _devices.makeDefault(deviceId);
    // The holder logged it; the tray says so where the user looked.
    if (self && !made)
        _tray.showMessage(QStringLiteral("Sonalyn"), tr("Could not make %1 the default: %2").arg(name, made.error()));
}

void DesktopIntegration::_checkForUpdatesOnLaunch()
{
    // Also with the window hidden in the tray: the answer waits in the window,
    // and the tray says so (see WidgetUpdatePrompter).
    QTimer::singleShot(_options.launchCheckDelay, this, [this] {
        if (!_place || !_settings.state()->autoUpdate())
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
