#pragma once

#include "services/UpdateService.h"
#include "ui/widgets/NavigationBar.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>

class NavigationBar;
class ProviderRegistry;
class Tray;
class UpdatePrompter;
class UrlOpener;
class WindowManager;

// The main window's content: navigation between the four pages, the tray
// icon, what the close button does, and the update check after launch.
class AppShell final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppShell)

public:
    static constexpr int RailWidth = 840; // at this width and wider, the rail

    struct Options
    {
        std::chrono::milliseconds launchCheckDelay{3000};
        UpdateService::Options update;
        // Ends the event loop; QCoreApplication::exit(0) unless given.
        std::function<void()> quitApplication;
    };

    AppShell(ProviderRegistry &registry, WindowManager &windows, Tray &tray, UpdatePrompter &prompter,
             UrlOpener &opener, QWidget *parent = nullptr);
    AppShell(ProviderRegistry &registry, WindowManager &windows, Tray &tray, UpdatePrompter &prompter,
             UrlOpener &opener, Options options, QWidget *parent = nullptr);
    ~AppShell() override;

    int selectedIndex() const { return _selectedIndex; }
    void select(int index);
    QWidget *currentPage() const { return _page; }
    NavigationBar *navigation() const { return _navigation; }
    bool usesRail() const { return _rail; }

    // The window manager's close request.
    void onWindowClose();
    // "Quit" in the tray menu: ends the program, hidden window or not.
    void quit();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _initSystemTray();
    void _checkForUpdatesOnLaunch();
    void _build();
    void _addShortcuts();
    QWidget *_makePage(int index);

    ProviderRegistry &_registry;
    WindowManager &_windows;
    Tray &_tray;
    UpdatePrompter &_prompter;
    UrlOpener &_opener;
    Options _options;
    int _selectedIndex = 0;
    bool _rail = true;
    bool _built = false;
    bool _shownOnce = false;
    QPointer<QWidget> _page;
    QPointer<NavigationBar> _navigation;
    QWidget *_frame = nullptr;
};
