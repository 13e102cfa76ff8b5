#include "platform/StatusNotifierTray.h"

#include "platform/AppIcon.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QIcon>
#include <QPoint>
#include <QTimer>
#include <QtEndian>

#include <unistd.h>

// The wire types of the two interfaces.

struct SniPixmap // (iiay): ARGB32, network byte order
{
    int width = 0;
    int height = 0;
    QByteArray argb;
};
using SniPixmaps = QList<SniPixmap>;

struct SniToolTip // (sa(iiay)ss)
{
    QString iconName;
    SniPixmaps icon;
    QString title;
    QString body;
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
};

struct MenuItemRemoved // (ias)
{
    int id = 0;
    QStringList names;
};

struct MenuEvent // (isvu)
{
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};

Q_DECLARE_METATYPE(SniPixmap)
Q_DECLARE_METATYPE(SniToolTip)
Q_DECLARE_METATYPE(MenuLayout)
Q_DECLARE_METATYPE(MenuItemProperties)
Q_DECLARE_METATYPE(MenuItemRemoved)
Q_DECLARE_METATYPE(MenuEvent)

QDBusArgument &operator<<(QDBusArgument &arg, const SniPixmap &pixmap)
{
    arg.beginStructure();
    arg << pixmap.width << pixmap.height << pixmap.argb;
    arg.endStructure();
    return arg;
}
const QDBusArgument &operator>>(const QDBusArgument &arg, SniPixmap &pixmap)
{
    arg.beginStructure();
    arg >> pixmap.width >> pixmap.height >> pixmap.argb;
    arg.endStructure();
    return arg;
}

QDBusArgument &operator<<(QDBusArgument &arg, const SniToolTip &tip)
{
    arg.beginStructure();
    arg << tip.iconName << tip.icon << tip.title << tip.body;
    arg.endStructure();
    return arg;
}
const QDBusArgument &operator>>(const QDBusArgument &arg, SniToolTip &tip)
{
    arg.beginStructure();
    arg >> tip.iconName >> tip.icon >> tip.title >> tip.body;
    arg.endStructure();
    return arg;
}

QDBusArgument &operator<<(QDBusArgument &arg, const MenuLayout &item)
{
    arg.beginStructure();
    arg << item.id << item.properties;
    arg.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const MenuLayout &child : item.children)
        arg << QDBusVariant(QVariant::fromValue(child));
    arg.endArray();
    arg.endStructure();
    return arg;
}
const QDBusArgument &operator>>(const QDBusArgument &arg, MenuLayout &item)
{
    arg.beginStructure();
    arg >> item.id >> item.properties;
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant child;
        arg >> child;
        item.children.append(qdbus_cast<MenuLayout>(child.variant()));
    }
    arg.endArray();
    arg.endStructure();
    return arg;
}

QDBusArgument &operator<<(QDBusArgument &arg, const MenuItemProperties &item)
{
    arg.beginStructure();
    arg << item.id << item.properties;
    arg.endStructure();
    return arg;
}
const QDBusArgument &operator>>(const QDBusArgument &arg, MenuItemProperties &item)
{
    arg.beginStructure();
    arg >> item.id >> item.properties;
    arg.endStructure();
    return arg;
}

QDBusArgument &operator<<(QDBusArgument &arg, const MenuItemRemoved &item)
{
    arg.beginStructure();
    arg << item.id << item.names;
    arg.endStructure();
    return arg;
}
const QDBusArgument &operator>>(const QDBusArgument &arg, MenuItemRemoved &item)
{
    arg.beginStructure();
    arg >> item.id >> item.names;
    arg.endStructure();
    return arg;
}

QDBusArgument &operator<<(QDBusArgument &arg, const MenuEvent &event)
{
    arg.beginStructure();
    arg << event.id << event.eventId << event.data << event.timestamp;
    arg.endStructure();
    return arg;
}
const QDBusArgument &operator>>(const QDBusArgument &arg, MenuEvent &event)
{
    arg.beginStructure();
    arg >> event.id >> event.eventId >> event.data >> event.timestamp;
    arg.endStructure();
    return arg;
}

namespace {

const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString ItemPath = QStringLiteral("/StatusNotifierItem");
const QString MenuPath = QStringLiteral("/MenuBar");
constexpr int CallTimeoutMs = 2000;
constexpr int MaxRegisterTries = 20;
constexpr int RegisterRetryMs = 250;

void registerWireTypes()
{
    static const bool once = [] {
        qDBusRegisterMetaType<SniPixmap>();
        qDBusRegisterMetaType<SniPixmaps>();
        qDBusRegisterMetaType<SniToolTip>();
        qDBusRegisterMetaType<MenuLayout>();
        qDBusRegisterMetaType<MenuItemProperties>();
        qDBusRegisterMetaType<QList<MenuItemProperties>>();
        qDBusRegisterMetaType<MenuItemRemoved>();
        qDBusRegisterMetaType<QList<MenuItemRemoved>>();
        qDBusRegisterMetaType<MenuEvent>();
        qDBusRegisterMetaType<QList<MenuEvent>>();
        return true;
    }();
    Q_UNUSED(once);
}

SniPixmaps pixmapsOf(const QImage &image)
{
    SniPixmaps out;
    if (image.isNull())
        return out;
    for (const int size : {16, 22, 32, 48, 64}) {
        const QImage scaled = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_ARGB32);
        SniPixmap pixmap{scaled.width(), scaled.height(), {}};
        pixmap.argb.resize(qsizetype(scaled.width()) * scaled.height() * 4);
        auto *out32 = reinterpret_cast<uchar *>(pixmap.argb.data());
        for (int y = 0; y < scaled.height(); ++y) {
            const auto *line = reinterpret_cast<const quint32 *>(scaled.constScanLine(y));
            for (int x = 0; x < scaled.width(); ++x, out32 += 4)
                qToBigEndian<quint32>(line[x], out32);
        }
        out.append(pixmap);
    }
    return out;
}

} // namespace

// org.kde.StatusNotifierItem at /StatusNotifierItem.
class StatusNotifierItemObject final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ empty)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QString IconName READ empty)
    Q_PROPERTY(QList<SniPixmap> IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ empty)
    Q_PROPERTY(QList<SniPixmap> OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ empty)
    Q_PROPERTY(QList<SniPixmap> AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ empty)
    Q_PROPERTY(SniToolTip ToolTip READ toolTip)

public:
    explicit StatusNotifierItemObject(StatusNotifierTray &tray)
        : _tray(tray)
    {}

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return QGuiApplication::desktopFileName(); }
    QString title() const { return _tray._title; }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString empty() const { return {}; }
    QDBusObjectPath menu() const { return QDBusObjectPath(MenuPath); }
    bool itemIsMenu() const { return false; }
    SniPixmaps iconPixmap() const
    {
        if (_pixmaps.isEmpty())
            _pixmaps = pixmapsOf(_tray._icon);
        return _pixmaps;
    }
    SniPixmaps noPixmaps() const { return {}; }
    SniToolTip toolTip() const
    {
        // The first line is the title; the rest, the body, may be read as
        // markup by the host: names are shown as typed.
        const qsizetype end = _tray._toolTip.indexOf(QLatin1Char('\n'));
        const QString title = end < 0 ? _tray._toolTip : _tray._toolTip.left(end);
        const QString body = end < 0 ? QString() : _tray._toolTip.mid(end + 1);
        return {QString(), {}, title, body.toHtmlEscaped()};
    }

public slots:
    void Activate(int, int) { _tray._activate(0); }
    void SecondaryActivate(int, int) {}
    void ContextMenu(int x, int y) { _tray._contextMenu(x, y); }
    void Scroll(int, const QString &) {}
    // Hosts on Wayland hand this over just before Activate.
    void ProvideXdgActivationToken(const QString &token) { _tray._activationToken = token; }

signals:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString &status);

private:
    StatusNotifierTray &_tray;
    mutable SniPixmaps _pixmaps;
};

// com.canonical.dbusmenu at /MenuBar: one level of entries under the root (0).
class DBusMenuObject final : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

public:
    explicit DBusMenuObject(StatusNotifierTray &tray)
        : _tray(tray)
    {}

    uint version() const { return 3; }
    QString textDirection() const
    {
        return QGuiApplication::layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr");
    }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

public slots:
    uint GetLayout(int parentId, int recursionDepth, const QStringList &propertyNames, MenuLayout &layout)
    {
        if (parentId == 0) {
            layout.id = 0;
            layout.properties.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
            if (recursionDepth != 0)
                for (const StatusNotifierTray::Entry &entry : std::as_const(_tray._entries))
                    layout.children.append({entry.id, _tray._properties(entry, propertyNames), {}});
        } else if (const StatusNotifierTray::Entry *entry = _tray._entry(parentId)) {
            layout = {entry->id, _tray._properties(*entry, propertyNames), {}};
        } else {
            sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("No menu entry %1").arg(parentId));
        }
        return _tray._revision;
    }
    QList<MenuItemProperties> GetGroupProperties(const QList<int> &ids, const QStringList &propertyNames)
    {
        QList<MenuItemProperties> out;
        for (const int id : ids)
            if (const StatusNotifierTray::Entry *entry = _tray._entry(id))
                out.append({id, _tray._properties(*entry, propertyNames)});
        return out;
    }
    QDBusVariant GetProperty(int id, const QString &name)
    {
        const StatusNotifierTray::Entry *entry = _tray._entry(id);
        const QVariantMap properties = entry ? _tray._properties(*entry, {name}) : QVariantMap();
        if (!properties.contains(name))
            sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("No property %1 on entry %2").arg(name).arg(id));
        return QDBusVariant(properties.value(name));
    }
    void Event(int id, const QString &eventId, const QDBusVariant &, uint)
    {
        // The root is no entry: a click there is the host's, not the user's.
        if (eventId == QLatin1String("clicked") && id != 0)
            _tray._activate(id);
    }
    QList<int> EventGroup(const QList<MenuEvent> &events)
    {
        QList<int> unknown;
        for (const MenuEvent &event : events) {
            if (!_tray._entry(event.id))
                unknown.append(event.id);
            else
                Event(event.id, event.eventId, event.data, event.timestamp);
        }
        return unknown;
    }
    bool AboutToShow(int) { return false; }
    QList<int> AboutToShowGroup(const QList<int> &ids, QList<int> &idErrors)
    {
        for (const int id : ids)
            if (id != 0 && !_tray._entry(id))
                idErrors.append(id);
        return {};
    }

signals:
    void ItemsPropertiesUpdated(const QList<MenuItemProperties> &updatedProps,
                                const QList<MenuItemRemoved> &removedProps);
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

private:
    StatusNotifierTray &_tray;
};

StatusNotifierTray::StatusNotifierTray(QObject *parent)
    : Tray(parent)
    , _notifications(QStringLiteral("Sonalyn"), QGuiApplication::desktopFileName())
{
    connect(&_fallback, &Tray::mouseEvent, this, &Tray::mouseEvent);
    connect(&_fallback, &Tray::messageClicked, this, &Tray::messageClicked);
    connect(&_notifications, &DesktopNotifications::clicked, this, &Tray::messageClicked);
}

StatusNotifierTray::~StatusNotifierTray()
{
    if (!_item)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(_serviceName);
    bus.unregisterObject(ItemPath);
    bus.unregisterObject(MenuPath);
}

QString StatusNotifierTray::menuLabel(const QString &label)
{
    QString out = label;
    return out.replace(QLatin1Char('_'), QStringLiteral("__"));
}

bool StatusNotifierTray::isAvailable() const
{
    return _registered || _fallback.isAvailable();
}

Result<> StatusNotifierTray::initialise(const QString &title, const QString &iconPath, const QString &tooltip)
{
    _title = title;
    _iconPath = iconPath;
    if (_toolTip.isEmpty())
        _toolTip = tooltip;
    _icon = rawIcon(iconPath).pixmap(64, 64).toImage();
    if (_icon.isNull())
        return Error{QStringLiteral("The tray icon image ") + iconPath + QStringLiteral(" can't be read")};
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && !_item) {
        registerWireTypes();
        _item = std::make_unique<StatusNotifierItemObject>(*this);
        _menu = std::make_unique<DBusMenuObject>(*this);
        _serviceName = QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(::getpid());
        const auto exported =
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals | QDBusConnection::ExportAllProperties;
        if (bus.registerObject(ItemPath, _item.get(), exported) &&
            bus.registerObject(MenuPath, _menu.get(), exported) && bus.registerService(_serviceName)) {
            // A host's watcher that starts later (or again) gets the item then.
            _watcher = new QDBusServiceWatcher(WatcherService, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
            connect(_watcher, &QDBusServiceWatcher::serviceRegistered, this, &StatusNotifierTray::_registerWithHost);
            connect(_watcher, &QDBusServiceWatcher::serviceUnregistered, this, &StatusNotifierTray::_hostGone);
            if (bus.interface()->isServiceRegistered(WatcherService))
                _registerWithHost();
        }
    }
    if (!_registered)
        (void)_fallback.initialise(title, iconPath, _toolTip);
    if (!isAvailable())
        return Error{QStringLiteral("The desktop shows no tray icons")};
    return {};
}

void StatusNotifierTray::_registerWithHost()
{
    QDBusMessage call = QDBusMessage::createMethodCall(WatcherService, QStringLiteral("/StatusNotifierWatcher"),
                                                       WatcherService, QStringLiteral("RegisterStatusNotifierItem"));
    call << _serviceName;
    // Not waited for: a watcher may ask the item for its properties before
    // it answers. Shown meanwhile; one icon only, so the XEmbed one goes.
    if (!_registered) {
        _registered = true;
        emit availabilityChanged();
    }
    _fallback.hideIcon();
    auto *pending = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, CallTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *answer) {
        answer->deleteLater();
        if (!answer->isError()) {
            _registerTries = 0;
            return;
        }
        // A watcher may take its name a moment before it answers on it.
        if (++_registerTries < MaxRegisterTries) {
            QTimer::singleShot(RegisterRetryMs, this, [this] {
                if (_registered)
                    _registerWithHost();
            });
            return;
        }
        _registerTries = 0;
        _hostGone();
    });
}

void StatusNotifierTray::_hostGone()
{
    if (!_registered)
        return;
    _registered = false;
    // An XEmbed tray may still be there, or come.
    (void)_fallback.initialise(_title, _iconPath, _toolTip);
    emit availabilityChanged();
}

const StatusNotifierTray::Entry *StatusNotifierTray::_entry(int id) const
{
    for (const Entry &entry : _entries)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

QVariantMap StatusNotifierTray::_properties(const Entry &entry, const QStringList &names) const
{
    QVariantMap out;
    const MenuItem &item = entry.item;
    if (item.label.isEmpty()) {
        out.insert(QStringLiteral("type"), QStringLiteral("separator"));
    } else {
        out.insert(QStringLiteral("label"), menuLabel(item.label));
        // A heading: a label over its entries that does nothing.
        out.insert(QStringLiteral("enabled"), !item.section);
        if (item.checked) {
            out.insert(QStringLiteral("toggle-type"), QStringLiteral("checkmark"));
            out.insert(QStringLiteral("toggle-state"), *item.checked ? 1 : 0);
        }
    }
    if (names.isEmpty())
        return out;
    QVariantMap asked;
    for (const QString &name : names)
        if (out.contains(name))
            asked.insert(name, out.value(name));
    return asked;
}

Result<> StatusNotifierTray::setContextMenu(const QList<MenuItem> &items)
{
    const QStringList keys = keysOf(items);
    QList<Entry> entries;
    QList<MenuItemProperties> changed;
    for (qsizetype i = 0; i < items.size(); ++i) {
        int &id = _ids[keys[i]];
        if (id == 0)
            id = _nextId++;
        Entry entry{id, items[i]};
        if (const Entry *before = _entry(id)) {
            const QVariantMap now = _properties(entry);
            if (now != _properties(*before))
                changed.append({id, now});
        }
        entries.append(std::move(entry));
    }
    bool reordered = entries.size() != _entries.size();
    for (qsizetype i = 0; !reordered && i < entries.size(); ++i)
        reordered = entries[i].id != _entries[i].id;
    _entries = std::move(entries);
    if (_menu) {
        if (!changed.isEmpty())
            emit _menu->ItemsPropertiesUpdated(changed, {});
        if (reordered)
            emit _menu->LayoutUpdated(++_revision, 0);
    }
    return _fallback.setContextMenu(items);
}

void StatusNotifierTray::setToolTip(const QString &text)
{
    if (text == _toolTip)
        return;
    _toolTip = text;
    if (_item)
        emit _item->NewToolTip();
    _fallback.setToolTip(text);
}

void StatusNotifierTray::showMessage(const QString &title, const QString &text, const QString &tag)
{
    if (_notifications.show(title, text, 8000, tag))
        return;
    // Without a notification service, the XEmbed icon's own balloon.
    if (_fallback.hasIcon())
        _fallback.showMessage(title, text);
}

void StatusNotifierTray::popUpContextMenu()
{
    _contextMenu(-1, -1);
}

void StatusNotifierTray::_activate(int id)
{
    const QString token = std::exchange(_activationToken, {});
    if (id == 0) {
        emit mouseEvent(MouseEvent::leftMouseUp, token);
        return;
    }
    const Entry *entry = _entry(id);
    if (!entry || !entry->item.handler || entry->item.section)
        return;
    // A host may tick what was clicked by itself: the tick stays what the
    // system says until it says otherwise.
    if (entry->item.checked && _menu)
        emit _menu->ItemsPropertiesUpdated({{id, _properties(*entry)}}, {});
    // After the host's call has had its answer.
    QTimer::singleShot(0, this, [handler = entry->item.handler] { handler(); });
}

void StatusNotifierTray::_contextMenu(int x, int y)
{
    // On Wayland a menu of ours would open as a window of its own, away from
    // the icon: the window, which offers all the menu does, comes instead.
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        _activate(0);
        return;
    }
    if (x < 0 || y < 0)
        _fallback.popUpContextMenu();
    else
        _fallback.popUpContextMenuAt(QPoint(x, y));
}

#include "StatusNotifierTray.moc"
