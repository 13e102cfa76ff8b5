#pragma once

#include "platform/DesktopNotifications.h"
#include "platform/QtTray.h"
#include "platform/Tray.h"

#include <QDBusContext>
#include <QDBusVariant>
#include <QHash>
#include <QImage>
#include <QVariantMap>

#include <memory>
#include <tuple>

// The wire types of platform/dbus/*.xml, named there by their annotations.
// fields(s) gives a struct's fields in its signature's order, for the one
// pair of operators that marshals them all (MenuLayout has its own).
struct SniPixmap // (iiay): ARGB32, network byte order
{
    int width = 0;
    int height = 0;
    QByteArray argb;
    template <typename S> static auto fields(S &s) { return std::tie(s.width, s.height, s.argb); }
};
using SniPixmaps = QList<SniPixmap>; // a(iiay)

struct SniToolTip // (sa(iiay)ss)
{
    QString iconName;
    SniPixmaps icon;
    QString title;
    QString body;
    template <typename S> static auto fields(S &s) { return std::tie(s.iconName, s.icon, s.title, s.body); }
};

struct MenuLayout // (ia{sv}av), the children each a variant of the same
{
    int id = 0;
    QVariantMap properties;
    QList<MenuLayout> children;
};

struct MenuItemProperties // (ia{sv})
{
    int id = 0;
    QVariantMap properties;
    template <typename S> static auto fields(S &s) { return std::tie(s.id, s.properties); }
};
using MenuItemPropertiesList = QList<MenuItemProperties>;

struct MenuItemRemoved // (ias)
{
    int id = 0;
    QStringList names;
    template <typename S> static auto fields(S &s) { return std::tie(s.id, s.names); }
};
using MenuItemRemovedList = QList<MenuItemRemoved>;

struct MenuEvent // (isvu)
{
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
    template <typename S> static auto fields(S &s) { return std::tie(s.id, s.eventId, s.data, s.timestamp); }
};
using MenuEventList = QList<MenuEvent>;

class QDBusServiceWatcher;
class StatusNotifierTray;
class StatusNotifierItemAdaptor;
class StatusNotifierWatcherInterface;
class DBusMenuAdaptor;

// com.canonical.dbusmenu at /MenuBar, through DBusMenuAdaptor: one level of
// entries under the root (0), the tray's. Its properties are set once.
class StatusNotifierMenu final : public QObject, protected QDBusContext
{
    Q_OBJECT

public:
    explicit StatusNotifierMenu(StatusNotifierTray &tray);

    uint GetLayout(int parentId, int recursionDepth, const QStringList &propertyNames, MenuLayout &layout);
    MenuItemPropertiesList GetGroupProperties(const QList<int> &ids, const QStringList &propertyNames);
    QDBusVariant GetProperty(int id, const QString &name);
    void Event(int id, const QString &eventId, const QDBusVariant &data, uint timestamp);
    QList<int> EventGroup(const MenuEventList &events);
    bool AboutToShow(int) { return false; }
    QList<int> AboutToShowGroup(const QList<int> &ids, QList<int> &idErrors);

private:
    StatusNotifierTray &_tray;
};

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
    // What the item's adaptor reads of org.kde.StatusNotifierItem here, with
    // Category, Id, Status and Menu, set once; the rest read empty (or 0, or
    // false).
    Q_PROPERTY(QString Title MEMBER _title)
    Q_PROPERTY(QString IconName MEMBER _iconName)
    Q_PROPERTY(QString IconThemePath MEMBER _iconThemePath)
    Q_PROPERTY(SniPixmaps IconPixmap READ iconPixmap)
    Q_PROPERTY(SniToolTip ToolTip READ toolTip)

public:
    // The icon by name, in one colour, for the hosts that draw their own
    // icons so (GNOME Shell, Plasma), from `iconTheme`, an icon theme folder
    // of ours; the pixmaps stay for the hosts that take those.
    static constexpr const char *IconName = "com.nimbrel.sonalyn-symbolic";
    // The folder installed beside the program (share/sonalyn/icons), and
    // made there in the build tree.
    static QString installedIconTheme();

    explicit StatusNotifierTray(QObject *parent = nullptr, const QString &iconTheme = installedIconTheme());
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
    friend class StatusNotifierItemAdaptor;
    friend class StatusNotifierMenu;

    struct Entry
    {
        int id = 0;
        MenuItem item;
    };

    // org.kde.StatusNotifierItem's methods and properties, for its adaptor.
    void Activate(int, int) { _activate(0); }
    void SecondaryActivate(int, int) {}
    void ContextMenu(int x, int y) { _contextMenu(x, y); }
    void Scroll(int, const QString &) {}
    // Hosts on Wayland hand this over just before Activate.
    void ProvideXdgActivationToken(const QString &token) { _activationToken = token; }
    SniPixmaps iconPixmap() const;
    SniToolTip toolTip() const;

    void _registerWithHost();
    void _register();
    void _hostGone();
    QVariantMap _properties(const Entry &entry, const QStringList &names = {}) const;
    const Entry *_entry(int id) const;
    void _activate(int id);
    void _contextMenu(int x, int y);

    QtTray _fallback;
    DesktopNotifications _notifications;
    StatusNotifierItemAdaptor *_item = nullptr; // a child, once on the bus
    std::unique_ptr<StatusNotifierMenu> _menu;
    DBusMenuAdaptor *_menuAdaptor = nullptr; // the menu's child
    std::unique_ptr<StatusNotifierWatcherInterface> _host;
    QDBusServiceWatcher *_watcher = nullptr;
    QString _serviceName;
    QString _title;
    QString _iconName;      // empty without the theme's icon: hosts take the pixmaps
    QString _iconThemePath; // likewise
    QString _iconPath;
    QImage _icon;
    mutable SniPixmaps _pixmaps; // made from _icon when first read
    QString _toolTip;
    bool _registered = false; // with a watcher, or asked to be
    int _registerTries = 0;
    bool _versionTold = false; // of this watcher's protocol version
    QString _activationToken;  // the host's, for the next activation

    QList<Entry> _entries;
    QHash<QString, int> _ids; // by entry key, for the program's life
    int _nextId = 1;
    uint _revision = 1;
};
