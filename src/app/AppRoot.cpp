#include "app/AppRoot.h"

#include "app/AppShell.h"
#include "app/Commands.h"
#include "app/HiddenMemoryReclaimer.h"
#include "app/KeyboardSupport.h"
#include "app/SonalynApp.h"
#include "core/Version.h"
#include "core/theme/ThemeNotifier.h"
#include "core/theme/ThemePreferences.h"
#include "platform/DeviceSource.h"
#include "platform/LoginItem.h"
#include "platform/Tray.h"
#include "platform/UserDirs.h"
#include "platform/WindowManager.h"
#include "providers/AudioDevicesNotifier.h"
#include "providers/DeviceMemory.h"
#include "providers/PreferredDefaults.h"
#include "providers/PreferredOrder.h"
#include "providers/SettingsNotifier.h"
#include "ui/widgets/AccessibleRoles.h"
#include "ui/widgets/FocusRing.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

namespace {

// The start-up's own lines.
const QString Source = QStringLiteral("main");

// How long quitting waits for the commands under way to be answered (a test
// sound takes about a second).
constexpr auto CommandsAtQuit = std::chrono::seconds(5);

template <typename Fn> Fn orDefault(Fn given, Fn fallback)
{
    return given ? std::move(given) : std::move(fallback);
}

} // namespace

AppRoot::AppRoot(Platform platform)
    : AppRoot(std::move(platform), Options())
{}

AppRoot::AppRoot(Platform platform, Options options, QObject *parent)
    : QObject(parent)
    , _platform(std::move(platform))
    , _options(std::move(options))
    , _log(orDefault(_options.appSupportDir, LogService::DirectoryFn(&UserDirs::appSupportDir)))
    , _storage(orDefault(_options.documentsDir, StorageService::DirectoryFn(&UserDirs::documentsDir)))
    , _prompter(_platform.opener, _platform.tray)
{
    connect(&_storage, &StorageService::warning, this,
            [this](const QString &message) { _log.warn(QStringLiteral("StorageService"), message); });
    // Before anything started later stops at quit (the device source among
    // them): the commands another process handed over are answered first.
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { _instance.finish(CommandsAtQuit); });
}

AppRoot::~AppRoot()
{
    // The pages go before the holders they show.
    delete _app;
}

QCoro::Task<Result<>> AppRoot::start()
{
    // 1. The store, then 2. the log, whose first line opens every run.
    if (auto opened = co_await _storage.init(); !opened)
        co_return opened;
    co_await _log.init();
    _log.info(Source, QStringLiteral("Sonalyn starting up"));

    // 3. The window: prepared, shown once ready, and closed only as the close policy says.
    if (auto prepared = _prepareWindow(); !prepared)
        co_return prepared;

    // 4. Services and holders, then 5. the UI that shows them.
    _buildServices();
    _buildUi();

    // 6. Work starts only now, each right after the window is shown (queued
    //    behind it): the stored appearance replaces the default, and the
    //    devices page, shown first, lists the devices (starting a listing, a
    //    child process or a server connection, took a millisecond before the window).
    QTimer::singleShot(0, _appearance.get(), &ThemePreferences::load);
    QTimer::singleShot(0, _devices.get(), &AudioDevicesNotifier::start);

    // 7. A second copy, refused by the store's lock, asks this one to show itself.
    //    It hands on its activation token, and hears whether the window came to the front.
    //    A command (`sonalyn default NAME`) is done here, so that the window shows it at once.
    _instance.listen(_storage.storeDirectory(), _showForAnother(), _commandsForAnother());
    co_return {};
}

Result<> AppRoot::_prepareWindow()
{
    WindowManager &windows = _platform.windows;
    if (auto r = windows.initialise(); !r)
        return r;
    WindowOptions options;
    options.title = QStringLiteral("Sonalyn");
    QPointer<WindowManager> guard(&windows);
    QPointer<AppRoot> self(this);
    auto prepared = windows.prepareToShow(options, [guard, self] {
        if (!guard || !self || !self->_desktop)
            return;
        // Started at log-in with a tray to come back from: quietly, in the tray.
        if (self->_options.startedAtLogin) {
            self->_startDesktop();
            if (self->_desktop->hasTray()) {
                self->_log.info(Source, QStringLiteral("Started at login: waiting in the tray"));
                return;
            }
        }
        if (guard->show())
            (void)guard->focus();
        // The tray (whose first use asks the desktop for its tray) waits until
        // the window is on screen.
        guard->afterFirstFrame([self] {
            if (self)
                self->_startDesktop();
        });
    });
    if (!prepared)
        return prepared;
    return windows.setPreventClose(true);
}

void AppRoot::_buildServices()
{
    _deviceSource = _options.deviceSource ? _options.deviceSource(_log) : DeviceSource::forThisSystem(_log);
    _memory = std::make_unique<DeviceMemory>(_storage, _log);
    _devices = std::make_unique<AudioDevicesNotifier>(*_deviceSource, *_memory, _log, _options.deviceCheckPeriod,
                                                      _options.enumerationTimeLimit);
    // Made before the first listing, which it applies once.
    _order = std::make_unique<PreferredOrder>(_storage, *_memory, _log);
    _preferred = std::make_unique<PreferredDefaults>(*_devices, *_order, _log);
    connect(_preferred.get(), &PreferredDefaults::switched, this, [this](AudioDeviceType type, const QString &name) {
        if (!_order->announcesSwitches())
            return;
        // As `sonalyn default` tells its switch, and under the same tag, so one replaces the other.
        // The kind is ours to translate, the name is the device's.
        const QString text = type == AudioDeviceType::output
                                 ? QCoreApplication::translate("Commands", "Output: %1").arg(name)
                                 : QCoreApplication::translate("Commands", "Input: %1").arg(name);
        _platform.tray.showMessage(QStringLiteral("Sonalyn"), text, QStringLiteral("default-") + toText(type));
    });
    _loginItem = LoginItem::forThisSystem(QCoreApplication::applicationFilePath());
    _settings = std::make_unique<SettingsNotifier>(_storage, *_loginItem, _log);
    _theme = std::make_unique<ThemeNotifier>();
    _appearance = std::make_unique<ThemePreferences>(*_theme, _storage, _log);
    _updates = std::make_unique<UpdateService>(QLatin1StringView(SonalynVersion), _prompter, _options.update);
}

void AppRoot::_buildUi()
{
    // Before the first widget: interfaces made earlier would keep Qt's roles.
    AccessibleRoles::install();
    KeyboardSupport::install();
    _desktop = std::make_unique<DesktopIntegration>(_platform.windows, _platform.tray, *_settings, *_devices, *_updates,
                                                    _log, _options.desktop);
    // The appearance first, and the shell made in its place in the window:
    // each widget is styled once, as it is first shown.
    _app = new SonalynApp(*_theme);
    _platform.setContent(_app);
    const QString documents = orDefault(_options.documentsDir, StorageService::DirectoryFn(&UserDirs::documentsDir))();
    auto *shell = new AppShell({*_devices, *_memory, *_settings, *_theme, *_appearance, *_updates, _platform.opener,
                                _platform.files, documents, _log, _order.get()},
                               _app);
    connect(shell, &AppShell::quitRequested, _desktop.get(), &DesktopIntegration::quit);
    _app->setShell(shell);
    new HiddenMemoryReclaimer(*_app, *shell);
    // Over the whole window, dialogs included, which are the window's children.
    new FocusRing(_app->window());
}

SingleInstance::ShowHandler AppRoot::_showForAnother()
{
    return [this](const QString &token, std::function<void(bool)> done) {
        (void)_platform.windows.show();
        (void)_platform.windows.focus(token);
        _platform.windows.whenActive(std::chrono::seconds(1), std::move(done));
    };
}

namespace {

QCoro::Task<> answer(Commands::Request request, Commands::Context context, std::function<void(QByteArray)> reply)
{
    const Commands::Outcome outcome = co_await Commands::run(std::move(request), std::move(context));
    reply(outcome.toLine());
}

} // namespace

SingleInstance::CommandHandler AppRoot::_commandsForAnother()
{
    return [this](const QStringList &arguments, std::function<void(const QByteArray &)> reply) {
        auto parsed = Commands::parse(arguments, QStringLiteral("sonalyn"));
        if (const auto *answered = std::get_if<Commands::Outcome>(&parsed)) {
            reply(answered->toLine());
            return;
        }
        Tray &tray = _platform.tray;
        auto announce = [&tray](const QString &text, const QString &tag) {
            tray.showMessage(QStringLiteral("Sonalyn"), text, tag);
        };
        answer(std::get<Commands::Request>(std::move(parsed)), {*_devices, *_memory, announce, false, _order.get()},
               std::move(reply));
    };
}

void AppRoot::_startDesktop()
{
    _desktop->start(shell());
    // The desktop's way to reach us too, once the window is up (the session
    // bus is the tray's already); only the program names a desktop entry.
    _instance.listenOnSessionBus(QGuiApplication::desktopFileName(), _showForAnother());
}

AppShell *AppRoot::shell() const
{
    return _app ? _app->shell() : nullptr;
}

void AppRoot::finish()
{
    if (_memory)
        _memory->rememberPresent();
    _storage.drain(std::chrono::seconds(5));
    _log.flush();
}
