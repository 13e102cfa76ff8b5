#pragma once

#include "platform/Tray.h"

#include <QActionGroup>
#include <QHash>
#include <QPointer>
#include <QSystemTrayIcon>

#include <memory>

class QAction;
class QMenu;

// The tray icon as Qt's QSystemTrayIcon shows it: the menu-bar item on
// macOS, an XEmbed tray icon on X11. Shown before a tray exists, it appears
// when one starts.
class QtTray final : public Tray
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QtTray)

public:
    explicit QtTray(QObject *parent = nullptr);
    ~QtTray() override;

    Result<> initialise(const QString &title, const QString &iconPath, const QString &tooltip) override;
    Result<> setContextMenu(const QList<MenuItem> &items) override;
    void setToolTip(const QString &text) override;
    void showMessage(const QString &title, const QString &text, const QString &tag = QString()) override;
    void popUpContextMenu() override;
    bool isAvailable() const override;

    // The menu, made by setContextMenu; null before.
    QMenu *menu() const { return _menu.get(); }
    // Opens the menu at `position` (global), where the desktop asked for it.
    void popUpContextMenuAt(const QPoint &position);
    // Takes the icon away (another tray shows it); initialise shows it again.
    void hideIcon();
    // Whether the icon was made: only then does the desktop know of it.
    bool hasIcon() const { return bool(_icon); }

private:
    QSystemTrayIcon &_trayIcon();

    std::unique_ptr<QSystemTrayIcon> _icon;
    std::unique_ptr<QMenu> _menu;
    QHash<QString, QPointer<QAction>> _actions; // by entry key, kept across menus
    QHash<QString, MenuItem> _items;            // what each entry is now, by key
    QStringList _order;
    // One per heading: the choices under it are drawn as radio buttons.
    QHash<QString, QPointer<QActionGroup>> _groups;
    QString _toolTip;
};
