#pragma once

#include "platform/DesktopNotifications.h"
#include "platform/QtTray.h"
#include "platform/Tray.h"

#include <QHash>
#include <QImage>

#include <memory>

class QDBusServiceWatcher;
class StatusNotifierItemObject;
class DBusMenuObject;

// The tray icon on Linux desktops: a StatusNotifierItem with its menu over
// com.canonical.dbusmenu, as GNOME (with the AppIndicator extension), KDE
// Plasma, waybar and other hosts read it, on X11 and on Wayland alike.
// It registers with the host's watcher now or whenever one starts; while
// there is none, an XEmbed tray (QtTray) shows the same icon and menu.
// Notifications go to the desktop's notification service.
//
// The menu's entries keep their ids for their life (by key): a host that
// shows the menu while a device comes or goes still reaches the entry it
// shows.
class StatusNotifierTray final : public Tray
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusNotifierTray)

public:
    explicit StatusNotifierTray(QObject *parent = nullptr);
    ~StatusNotifierTray() override;

    Result<> initialise(const QString &title, const QString &iconPath, const QString &tooltip) override;
    Result<> setContextMenu(const QList<MenuItem> &items) override;
    void setToolTip(const QString &text) override;
    void showMessage(const QString &title, const QString &text, const QString &tag = QString()) override;
    void popUpContextMenu() override;
    bool isAvailable() const override;

    // dbusmenu's label for `label`: '_' marks a shortcut key there, "__" is one.
    static QString menuLabel(const QString &label);

private:
    friend class StatusNotifierItemObject;
    friend class DBusMenuObject;

    struct Entry
    {
        int id = 0;
        MenuItem item;
    };

    void _registerWithHost();
    void _hostGone();
    QVariantMap _properties(const Entry &entry, const QStringList &names = {}) const;
    const Entry *_entry(int id) const;
    void _activate(int id);
    void _contextMenu(int x, int y);

    QtTray _fallback;
    DesktopNotifications _notifications;
    std::unique_ptr<StatusNotifierItemObject> _item;
    std::unique_ptr<DBusMenuObject> _menu;
    QDBusServiceWatcher *_watcher = nullptr;
    QString _serviceName;
    QString _title;
    QString _iconPath;
    QImage _icon;
    QString _toolTip;
    bool _registered = false; // with a watcher, or asked to be
    int _registerTries = 0;
    QString _activationToken; // the host's, for the next activation

    QList<Entry> _entries;
    QHash<QString, int> _ids; // by entry key, for the program's life
    int _nextId = 1;
    uint _revision = 1;
};
