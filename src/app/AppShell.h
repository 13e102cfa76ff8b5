#pragma once

#include "ui/widgets/NavigationBar.h"

#include <QPointer>
#include <QWidget>

class AudioDevicesNotifier;
class DeviceMemory;
class PreferredOrder;
class FileChooser;
class LogService;
class SettingsNotifier;
class ThemeNotifier;
class ThemePreferences;
class UpdateService;
class UrlOpener;

// The main window's content: the navigation between the four pages, and the
// keys that work on every page. It makes each page when it is chosen, handing
// it what that page uses.
class AppShell final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppShell)

public:
    static constexpr int RailWidth = 840; // at this width and wider, the rail

    // What the pages are made from.
    struct Parts
    {
        AudioDevicesNotifier &devices;
        DeviceMemory &memory;
        SettingsNotifier &settings;
        ThemeNotifier &theme;
        ThemePreferences &appearance;
        UpdateService &updates;
        UrlOpener &opener;
        FileChooser &files;
        QString documentsDir; // where the file dialogs open
        LogService &log;
        PreferredOrder *order = nullptr; // the devices page's Preferred Order section, when given
    };

    explicit AppShell(Parts parts, QWidget *parent = nullptr);
    ~AppShell() override;

    int selectedIndex() const { return _selectedIndex; }
    void select(int index);
    QWidget *currentPage() const { return _page; }
    NavigationBar *navigation() const { return _navigation; }
    bool usesRail() const { return _rail; }
    // Drops the page and the navigation (the window is hidden); restorePage()
    // makes them anew, on the page that was chosen.
    void releasePage();
    void restorePage();

signals:
    // Ctrl+Q (Command+Q on macOS).
    void quitRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _build();
    void _addShortcuts();
    QWidget *_makePage(int index);

    Parts _parts;
    int _selectedIndex = 0;
    bool _rail = true;
    QPointer<QWidget> _page;
    QPointer<NavigationBar> _navigation;
    QWidget *_frame = nullptr;
};
