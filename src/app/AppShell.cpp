#include "app/AppShell.h"

#include "core/logging/LogService.h"
#include "core/theme/KeldTheme.h"
#include "platform/Tray.h"
#include "platform/WindowManager.h"
#include "providers/AudioDevicesNotifier.h"
#include "providers/ProviderRegistry.h"
#include "providers/SettingsNotifier.h"
#include "ui/screens/AboutScreen.h"
#include "ui/screens/HomeScreen.h"
#include "ui/screens/LogScreen.h"
#include "ui/screens/SettingsScreen.h"
#include "ui/widgets/NavigationBar.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QShortcut>
#include <QTimer>

namespace {

const QList<NavigationBar::Destination> Destinations{{QStringLiteral("Devices"), Icon::speakerGroup},
                                                     {QStringLiteral("Settings"), Icon::settings},
                                                     {QStringLiteral("About"), Icon::info},
                                                     {QStringLiteral("Log"), Icon::terminal}};

const QString CurrentVersion = QStringLiteral("1.0.2");

} // namespace

AppShell::AppShell(ProviderRegistry &registry, WindowManager &windows, Tray &tray, UpdatePrompter &prompter,
                   UrlOpener &opener, QWidget *parent)
    : AppShell(registry, windows, tray, prompter, opener, Options(), parent)
{}

AppShell::AppShell(ProviderRegistry &registry, WindowManager &windows, Tray &tray, UpdatePrompter &prompter,
                   UrlOpener &opener, Options options, QWidget *parent)
    : QWidget(parent)
    , _registry(registry)
    , _windows(windows)
    , _tray(tray)
    , _prompter(prompter)
    , _opener(opener)
    , _options(std::move(options))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _build();
    _addShortcuts();
}

void AppShell::_addShortcuts()
{
    // Ctrl is Command on macOS.
    auto add = [this](QKeySequence keys, std::function<void()> action) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, std::move(action));
    };
    add(QKeySequence(Qt::CTRL | Qt::Key_R), [this] {
        if (_selectedIndex == 0)
            _registry.audioDevices().refresh();
    });
    for (int i = 0; i < Destinations.size(); ++i)
        add(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)), [this, i] { select(i); });
    add(QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { quit(); });
}

AppShell::~AppShell() = default; // Qt removes the close-request connection with either side

void AppShell::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (_shownOnce)
        return;
    _shownOnce = true;
    connect(&_windows, &WindowManager::closeRequested, this, &AppShell::onWindowClose);
    _initSystemTray();
    _checkForUpdatesOnLaunch();
}

void AppShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if ((width() >= RailWidth) != _rail)
        _build();
}

void AppShell::select(int index)
{
    // Choosing the page already shown keeps it, and what it holds.
    if (index < 0 || index >= Destinations.size() || (index == _selectedIndex && _page))
        return;
    _selectedIndex = index;
    _build();
}

void AppShell::_build()
{
    _rail = width() >= RailWidth || !testAttribute(Qt::WA_Resized);
    // The page that was shown is dropped with whatever it held; a new one is made.
    // The keyboard stays on the navigation when it was there.
    const bool navigationHadFocus = _navigation && _navigation->isAncestorOf(QApplication::focusWidget());
    // Deleted later: the old bar may be the one whose click asked for this.
    if (_frame) {
        _frame->hide();
        _frame->deleteLater();
    }
    _frame = new QWidget(this);
    layout()->addWidget(_frame);
    QBoxLayout *row =
        _rail ? static_cast<QBoxLayout *>(new QHBoxLayout(_frame)) : static_cast<QBoxLayout *>(new QVBoxLayout(_frame));
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _navigation = new NavigationBar(_rail ? NavigationBar::Mode::rail : NavigationBar::Mode::bottomBar, Destinations,
                                    _selectedIndex);
    connect(_navigation, &NavigationBar::destinationChosen, this, &AppShell::select);
    _page = _makePage(_selectedIndex);
    if (_rail) {
        row->addWidget(_navigation);
        auto *divider = new QFrame;
        divider->setProperty(KeldTheme::RoleProperty, QStringLiteral("divider"));
        divider->setFixedWidth(1);
        divider->setStyleSheet(QString()); // the theme's divider rule colours it
        row->addWidget(divider);
        row->addWidget(_page, 1);
    } else {
        row->addWidget(_page, 1);
        row->addWidget(_navigation);
    }
    _frame->show();
    if (navigationHadFocus)
        _navigation->button(_selectedIndex)->setFocus();
    _built = true;
}

QWidget *AppShell::_makePage(int index)
{
    switch (index) {
    case 1:
        return new SettingsScreen(_registry, _prompter, _options.update);
    case 2:
        return new AboutScreen(_opener);
    case 3:
        return new LogScreen(_registry);
    default:
        return new HomeScreen(_registry);
    }
}

void AppShell::_initSystemTray()
{
    // A failure leaves the program without a tray icon; the window still works.
    if (!_tray.initialise(QStringLiteral("Sonalyn"), QStringLiteral(":/icon.png"), QStringLiteral("Sonalyn")))
        return;
    QPointer<AppShell> self(this);
    WindowManager *windows = &_windows;
    (void)_tray.setContextMenu({{QStringLiteral("Show Sonalyn"),
                                 [windows] {
                                     if (windows->show())
                                         (void)windows->focus();
                                 }},
                                {QString(), {}},
                                {QStringLiteral("Quit"), [self] {
                                     if (self)
                                         self->quit();
                                 }}});
    connect(&_tray, &Tray::mouseEvent, this, [this](Tray::MouseEvent event) {
        if (event == Tray::MouseEvent::leftMouseUp) {
            (void)_windows.show();
            (void)_windows.focus();
        } else if (event == Tray::MouseEvent::rightMouseUp) {
            _tray.popUpContextMenu();
        }
    });
}

void AppShell::_checkForUpdatesOnLaunch()
{
    QTimer::singleShot(_options.launchCheckDelay, this, [this] {
        if (!isVisible() || !_registry.settings().state()->autoUpdate())
            return;
        UpdateService(CurrentVersion, _prompter, _options.update).checkOnStartup(this);
    });
}

void AppShell::onWindowClose()
{
    const AppSettings settings = *_registry.settings().state();
    if (settings.minimizeToTray()) {
        // Without a tray icon there would be no way back to a hidden window.
        if (!_tray.isAvailable()) {
            (void)_windows.minimize();
            return;
        }
        (void)_windows.hide();
        _registry.log().info(QStringLiteral("AppShell"), QStringLiteral("Minimized to tray"));
        return;
    }
    (void)_windows.setPreventClose(false);
    (void)_windows.close();
}

void AppShell::quit()
{
    // Dialogs over the window close with it.
    (void)_windows.setPreventClose(false);
    (void)_windows.close();
    if (_options.quitApplication)
        _options.quitApplication();
    else
        QCoreApplication::exit(0); // not quit(): that asks every window again, and a hidden one may refuse
}
