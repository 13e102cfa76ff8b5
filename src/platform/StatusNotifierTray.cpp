/*
 * Puts the program's tray icon and its menu on the session bus as two exported objects, and falls
 * back to an XEmbed icon while no watcher has the item. initialise() exports the objects, claims a
 * bus name and then registers with the watcher; a lost watcher or failed registration leads
 * through _hostGone() back to the fallback. The menu object answers from the tray's _entries,
 * which setContextMenu() replaces while keeping ids stable. A click travels from the host through
 * Event() to _activate(), which runs the entry's handler later from the event loop.
 */
#include "platform/StatusNotifierTray.h"

#include "platform/AppIcon.h"
#include "platform/dbus/DBusMenuAdaptor.h"
#include "platform/dbus/StatusNotifierItemAdaptor.h"
#include "platform/dbus/StatusNotifierWatcherInterface.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QPoint>
#include <QTimer>
#include <QtEndian>

#include <unistd.h>

// A type qualifies by having a static fields() that accepts it. MenuLayout has none, so its own
// operators below are chosen without ambiguity.
template <typename T>
concept WireStruct = requires(T &value)
{
    T::fields(value);
};

// The fold streams the members in the order fields() ties them, so that order is the wire
// signature: width, height and argb give (iiay). Reordering a tie breaks the exchange with hosts
// even though it still compiles.
template <WireStruct T> QDBusArgument &operator<<(QDBusArgument &arg, const T &value)
{
    arg.beginStructure();
    std::apply([&arg](const auto &...field) { (arg << ... << field); }, T::fields(value));
    arg.endStructure();
    return arg;
}
// Here fields() ties non-const references, so extraction writes straight into the members of
// `value`.
template <WireStruct T> const QDBusArgument &operator>>(const QDBusArgument &arg, T &value)
{
    arg.beginStructure();
    std::apply([&arg](auto &...field) { (arg >> ... >> field); }, T::fields(value));
    arg.endStructure();
    return arg;
}

QDBusArgument &operator<<(QDBusArgument &arg, const MenuLayout &item)
{
    arg.beginStructure();
    arg << item.id << item.properties;
    // The element type is declared up front so that an entry without children still sends an array
    // of variants. Each child goes through QVariant, which brings it back to this operator and
    // needs MenuLayout registered with QtDBus.
    arg.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const MenuLayout &child : item.children)
        arg << QDBusVariant(QVariant::fromValue(child));
    arg.endArray();
    arg.endStructure();
    return arg;
}
// The reverse of the operator above: qdbus_cast() on each child's variant recurses into this
// function. Children are appended and not cleared first, so `item` should arrive empty.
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

namespace {

const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString ItemPath = QStringLiteral("/StatusNotifierItem");
const QString MenuPath = QStringLiteral("/MenuBar");
constexpr int CallTimeoutMs = 2000;
constexpr int MaxRegisterTries = 20;
constexpr int RegisterRetryMs = 250;

// The static initialiser runs once however often this is called. It has to come before the first
// message that carries one of these types, which is why initialise() calls it ahead of creating
// the adaptors.
void registerWireTypes()
{
    static const bool once = [] {
        qDBusRegisterMetaType<SniPixmap>();
        qDBusRegisterMetaType<SniPixmaps>();
        qDBusRegisterMetaType<SniToolTip>();
        qDBusRegisterMetaType<MenuLayout>();
        qDBusRegisterMetaType<MenuItemProperties>();
        qDBusRegisterMetaType<MenuItemPropertiesList>();
        qDBusRegisterMetaType<MenuItemRemoved>();
        qDBusRegisterMetaType<MenuItemRemovedList>();
        qDBusRegisterMetaType<MenuEvent>();
        qDBusRegisterMetaType<MenuEventList>();
        // The adaptor's signals name these by their alias: without it Qt
        // cannot send ItemsPropertiesUpdated, and a host that keeps the menu
        // (GNOME Shell, Plasma) never sees an entry change.
        qRegisterMetaType<MenuItemPropertiesList>("MenuItemPropertiesList");
        qRegisterMetaType<MenuItemRemovedList>("MenuItemRemovedList");
        return true;
    }();
    Q_UNUSED(once);
}

// Offers one image in five sizes for the host to choose from. The aspect ratio is kept, so a 64x32
// source gives 16x8 for size 16; the width and height sent are therefore read from the scaled
// image. A null image gives an empty list.
SniPixmaps pixmapsOf(const QImage &image)
{
    SniPixmaps out;
    if (image.isNull())
        return out;
    for (const int size : {16, 22, 32, 48, 64}) {
        const QImage scaled = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_ARGB32);
        SniPixmap pixmap{scaled.width(), scaled.height(), {}};
        // Four bytes a pixel: a 16x16 image takes 1024. The buffer must have its full size before
        // the loop, which writes through a raw pointer.
        pixmap.argb.resize(qsizetype(scaled.width()) * scaled.height() * 4);
        auto *out32 = reinterpret_cast<uchar *>(pixmap.argb.data());
        for (int y = 0; y < scaled.height(); ++y) {
            // Format_ARGB32 holds a pixel as one number in host byte order, while the wire wants
            // the bytes A, R, G, B: 0xFF102030 goes out as FF 10 20 30 on any machine.
            const auto *line = reinterpret_cast<const quint32 *>(scaled.constScanLine(y));
            for (int x = 0; x < scaled.width(); ++x, out32 += 4)
                qToBigEndian<quint32>(line[x], out32);
        }
        out.append(pixmap);
    }
    return out;
}

} // namespace

// The menu's answers: what a host reads of the tray's entries.

StatusNotifierMenu::StatusNotifierMenu(StatusNotifierTray &tray)
    : _tray(tray)
{
    // These are dynamic properties, as the class declares none with Q_PROPERTY. The `U` makes the
    // version an unsigned variant. The text direction is the one in force at construction.
    setProperty("Version", 3U);
    setProperty("TextDirection",
                QGuiApplication::layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr"));
    setProperty("Status", QStringLiteral("normal"));
}

// Returns the revision and fills `layout`. Depth 0 gives the root alone; any other depth, -1
// included, gives all entries, since the tree is one level deep. The name filter applies to the
// entries and not to the root. For an unknown id the error reply goes out in place of the returned
// values.
uint StatusNotifierMenu::GetLayout(int parentId, int recursionDepth, const QStringList &propertyNames,
                                   MenuLayout &layout)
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

// Ids without an entry are left out silently, the root among them, because entry ids start at 1.
MenuItemPropertiesList StatusNotifierMenu::GetGroupProperties(const QList<int> &ids, const QStringList &propertyNames)
{
    MenuItemPropertiesList out;
    for (const int id : ids)
        if (const StatusNotifierTray::Entry *entry = _tray._entry(id))
            out.append({id, _tray._properties(*entry, propertyNames)});
    return out;
}

QDBusVariant StatusNotifierMenu::GetProperty(int id, const QString &name)
{
    // An unknown entry and a property the entry lacks end in the same error: asking a separator
    // for "label" fails just as an unknown id does.
    const StatusNotifierTray::Entry *entry = _tray._entry(id);
    const QVariantMap properties = entry ? _tray._properties(*entry, {name}) : QVariantMap();
    if (!properties.contains(name))
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("No property %1 on entry %2").arg(name).arg(id));
    return QDBusVariant(properties.value(name));
}

void StatusNotifierMenu::Event(int id, const QString &eventId, const QDBusVariant &, uint)
{
    // The root is no entry: a click there is the host's, not the user's.
    if (eventId == QLatin1String("clicked") && id != 0)
        _tray._activate(id);
}

// Known ids go through Event(), so the same click filter applies to them. The ids returned are
// those with no entry, and they don't stop the others from being handled.
QList<int> StatusNotifierMenu::EventGroup(const MenuEventList &events)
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

// The returned list would name menus that need a refresh before showing. It stays empty because
// setContextMenu() announces changes by signal as they happen.
QList<int> StatusNotifierMenu::AboutToShowGroup(const QList<int> &ids, QList<int> &idErrors)
{
    for (const int id : ids)
        if (id != 0 && !_tray._entry(id))
            idErrors.append(id);
    return {};
}

// The item's properties that change.

SniPixmaps StatusNotifierTray::iconPixmap() const
{
    // The scaling is put off until a host reads the property. A null _icon leaves the list empty,
    // so the next read tries again.
    if (_pixmaps.isEmpty())
        _pixmaps = pixmapsOf(_icon);
    return _pixmaps;
}

SniToolTip StatusNotifierTray::toolTip() const
{
    // The first line is the title; the rest, the body, may be read as
    // markup by the host: names are shown as typed.
    const qsizetype end = _toolTip.indexOf(QLatin1Char('\n'));
    // "Speakers\nLevel < 50" gives the title "Speakers" and the body "Level &lt; 50". Without a
    // line break the whole text is the title and the body is empty.
    const QString title = end < 0 ? _toolTip : _toolTip.left(end);
    const QString body = end < 0 ? QString() : _toolTip.mid(end + 1);
    return {QString(), {}, title, body.toHtmlEscaped()};
}

QString StatusNotifierTray::installedIconTheme()
{
    // With the program in /opt/app/bin this gives /opt/app/share/sonalyn/icons; cleanPath()
    // resolves the "..".
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/sonalyn/icons"));
}

StatusNotifierTray::StatusNotifierTray(QObject *parent, const QString &iconTheme)
    : Tray(parent)
    , _notifications(QStringLiteral("Sonalyn"), QGuiApplication::desktopFileName())
{
    // A name no host finds would show as a missing icon on some (GNOME Shell
    // draws its placeholder): without the file, only the pixmaps go.
    const QFileInfo icon(iconTheme + QStringLiteral("/hicolor/scalable/apps/") + QLatin1String(IconName) +
                         QStringLiteral(".svg"));
    // An empty file counts as missing. The name and the theme path are set together, so a host
    // never gets a name without the folder to find it in.
    if (icon.isFile() && icon.size() > 0) {
        _iconName = QLatin1String(IconName);
        _iconThemePath = QDir::cleanPath(iconTheme);
    }
    // Signals are chained to this object's own, so listeners connect once and needn't know which
    // icon or notification route was used.
    connect(&_fallback, &Tray::mouseEvent, this, &Tray::mouseEvent);
    connect(&_fallback, &Tray::messageClicked, this, &Tray::messageClicked);
    connect(&_notifications, &DesktopNotifications::clicked, this, &Tray::messageClicked);
}

StatusNotifierTray::~StatusNotifierTray()
{
    // _item is set once initialise() has found the bus; without it nothing was exported. The name
    // is given up before the objects behind it, and all of this runs before _menu is destroyed
    // with the other members.
    if (!_item)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(_serviceName);
    bus.unregisterObject(ItemPath);
    bus.unregisterObject(MenuPath);
}

QString StatusNotifierTray::menuLabel(const QString &label)
{
    // replace() works in place, hence the copy. "my_mic" becomes "my__mic", which a host draws as
    // "my_mic".
    QString out = label;
    return out.replace(QLatin1Char('_'), QStringLiteral("__"));
}

bool StatusNotifierTray::isAvailable() const
{
    // _registered is already true while the watcher's answer is pending, so this can report true
    // before a registration is confirmed.
    return _registered || _fallback.isAvailable();
}

Result<> StatusNotifierTray::initialise(const QString &title, const QString &iconPath, const QString &tooltip)
{
    // Title and icon path are kept because _hostGone() needs them to start the fallback later.
    _title = title;
    _iconPath = iconPath;
    // A tooltip given earlier through setToolTip() wins over the argument.
    if (_toolTip.isEmpty())
        _toolTip = tooltip;
    // 64 is the largest size pixmapsOf() produces, so the other sizes are scaled down from this
    // image.
    _icon = rawIcon(iconPath).pixmap(64, 64).toImage();
    if (_icon.isNull())
        return Error{QStringLiteral("The tray icon image ") + iconPath + QStringLiteral(" can't be read")};
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The bus setup is entered once: a later call finds _item set and skips it.
    if (bus.isConnected() && !_item) {
        registerWireTypes();
        // These are set before the object is exported, so a host that reads them at once finds
        // them filled.
        setProperty("Category", QStringLiteral("ApplicationStatus"));
        setProperty("Id", QGuiApplication::desktopFileName());
        setProperty("Status", QStringLiteral("Active"));
        setProperty("Menu", QVariant::fromValue(QDBusObjectPath(MenuPath)));
        _item = new StatusNotifierItemAdaptor(this);
        _menu = std::make_unique<StatusNotifierMenu>(*this);
        _menuAdaptor = new DBusMenuAdaptor(_menu.get());
        _host = std::make_unique<StatusNotifierWatcherInterface>(WatcherService, WatcherPath, bus);
        _host->setTimeout(CallTimeoutMs);
        _serviceName = QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(::getpid());
        // The objects come before the name, because hosts may call as soon as the name appears.
        // The chain stops at the first failure; then no watcher is followed and the fallback below
        // shows the icon.
        if (bus.registerObject(ItemPath, this, QDBusConnection::ExportAdaptors) &&
            bus.registerObject(MenuPath, _menu.get(), QDBusConnection::ExportAdaptors) &&
            bus.registerService(_serviceName)) {
            // A host's watcher that starts later (or again) gets the item then.
            _watcher = new QDBusServiceWatcher(WatcherService, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
            connect(_watcher, &QDBusServiceWatcher::serviceRegistered, this, &StatusNotifierTray::_registerWithHost);
            connect(_watcher, &QDBusServiceWatcher::serviceUnregistered, this, &StatusNotifierTray::_hostGone);
            // The service watcher reports changes only, so one that is already running has to be
            // looked for. Connecting first leaves no gap in which a starting watcher could be
            // missed.
            if (bus.interface()->isServiceRegistered(WatcherService))
                _registerWithHost();
        }
    }
    // The fallback's own result is dropped because isAvailable() decides below whether any icon
    // can be shown.
    if (!_registered)
        (void)_fallback.initialise(title, iconPath, _toolTip);
    if (!isAvailable())
        return Error{QStringLiteral("The desktop shows no tray icons")};
    return {};
}

// Runs at start-up, whenever a watcher appears and again for each retry. It marks the item as
// registered, asks for the protocol version, and calls _register() from that answer, whether it is
// a value, an error or a timeout.
void StatusNotifierTray::_registerWithHost()
{
    // Not waited for: a watcher may ask the item for its properties before
    // it answers. Shown meanwhile; one icon only, so the XEmbed one goes.
    if (!_registered) {
        _registered = true;
        emit availabilityChanged();
    }
    _fallback.hideIcon();
    // The watcher's protocol version first. Watchers report 0 (KDE's,
    // waybar's, gtk-sni-tray's); the protocol says nothing of what an item
    // does with another, or none: that is told, and the item registers all
    // the same.
    QDBusMessage get = QDBusMessage::createMethodCall(
        WatcherService, WatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    // Get takes an interface and a property name. The watcher's interface has the same name as its
    // service, so one constant serves for both.
    get << WatcherService << QStringLiteral("ProtocolVersion");
    // The pending call is a child of the tray and the tray is the connection's context, so an
    // answer that comes after destruction runs nothing.
    auto *asked = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(get, CallTimeoutMs), this);
    connect(asked, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *answer) {
        answer->deleteLater();
        const QDBusPendingReply<QDBusVariant> version = *answer;
        const QDBusError::ErrorType error = version.isError() ? version.error().type() : QDBusError::NoError;
        // Only a watcher that answers says it has no version; one that does
        // not answer yet is the registration's to try again.
        const bool none = error == QDBusError::UnknownProperty || error == QDBusError::InvalidArgs;
        // Retries pass here again; the flag keeps the message to one per watcher. Version 0 stays
        // silent, while 1 is logged as "protocol version 1" and a string is logged in quotes.
        if (!_versionTold && (none || error == QDBusError::NoError)) {
            _versionTold = true;
            const QVariant value = none ? QVariant() : version.value().variant();
            const QString said = none ? QStringLiteral("no protocol version")
                                 : value.metaType() == QMetaType::fromType<int>()
                                     ? QStringLiteral("protocol version %1").arg(value.toInt())
                                     : QStringLiteral("protocol version \"%1\", not a number").arg(value.toString());
            if (said != QLatin1String("protocol version 0"))
                qWarning("The tray's watcher reports %s; registering with it all the same", qPrintable(said));
        }
        // The watcher may have gone while the question was under way; _hostGone() has then cleared
        // the flag and started the fallback.
        if (_registered)
            _register();
    });
}

// A failure starts the whole sequence again after RegisterRetryMs, the version question included.
// The 20th failure in a row gives up, so there are at most 19 pauses of 250 ms, 4.75 s besides the
// calls themselves.
void StatusNotifierTray::_register()
{
    auto *pending = new QDBusPendingCallWatcher(_host->RegisterStatusNotifierItem(_serviceName), this);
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
        // The count starts afresh so that the next watcher gets its full number of tries.
        _registerTries = 0;
        _hostGone();
    });
}

void StatusNotifierTray::_hostGone()
{
    // Reset ahead of the early return, so it also takes effect when registration had already been
    // given up.
    _versionTold = false; // the next watcher's is told again
    if (!_registered)
        return;
    // Cleared before the signal, so that a listener calling isAvailable() gets the fallback's
    // state.
    _registered = false;
    // An XEmbed tray may still be there, or come.
    (void)_fallback.initialise(_title, _iconPath, _toolTip);
    emit availabilityChanged();
}

// The pointer leads into _entries and holds until setContextMenu() replaces that list. Id 0, the
// root, finds nothing.
const StatusNotifierTray::Entry *StatusNotifierTray::_entry(int id) const
{
    for (const Entry &entry : _entries)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

// Builds the full set first and then narrows it to `names`; an empty list means all, and names the
// entry doesn't have are dropped. An unchecked choice "Mic_1" gives label "Mic__1", enabled true,
// toggle-type "radio" and toggle-state 0.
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
        // A choice among the others under its heading: one output, one input
        // is the default. Hosts draw radio buttons for these.
        if (item.checked) {
            out.insert(QStringLiteral("toggle-type"), QStringLiteral("radio"));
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

// Compares the new items with the current entries and tells hosts just the difference: altered
// properties by one signal, a changed set or order of entries by the other.
Result<> StatusNotifierTray::setContextMenu(const QList<MenuItem> &items)
{
    const QStringList keys = keysOf(items);
    QList<Entry> entries;
    MenuItemPropertiesList changed;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // A key not seen before is inserted with 0, which no entry uses, and then gets the next
        // number. With A and B as 1 and 2, replacing B by C gives C 3; if B returns it is 2 again.
        int &id = _ids[keys[i]];
        if (id == 0)
            id = _nextId++;
        Entry entry{id, items[i]};
        // _entries still holds the old menu here. What hosts would see is compared, so a new
        // handler alone sends nothing.
        if (const Entry *before = _entry(id)) {
            const QVariantMap now = _properties(entry);
            if (now != _properties(*before))
                changed.append({id, now});
        }
        entries.append(std::move(entry));
    }
    // Ids 1, 2, 3 becoming 1, 3, 2 or 1, 2 count as reordered; a changed label under the same ids
    // doesn't.
    bool reordered = entries.size() != _entries.size();
    for (qsizetype i = 0; !reordered && i < entries.size(); ++i)
        reordered = entries[i].id != _entries[i].id;
    // Replaced before the signals, so a host that answers them with GetLayout() reads the new
    // entries.
    _entries = std::move(entries);
    if (_menuAdaptor) {
        if (!changed.isEmpty())
            emit _menuAdaptor->ItemsPropertiesUpdated(changed, {});
        // The revision rises before it is sent: the first change announces 2. Parent 0 tells the
        // host to read the whole menu again.
        if (reordered)
            emit _menuAdaptor->LayoutUpdated(++_revision, 0);
    }
    // The fallback gets the menu even while hidden, so it is up to date if it has to take over.
    return _fallback.setContextMenu(items);
}

void StatusNotifierTray::setToolTip(const QString &text)
{
    // An unchanged text stops here, which spares hosts a signal and a fresh read of the property.
    if (text == _toolTip)
        return;
    _toolTip = text;
    if (_item)
        emit _item->NewToolTip();
    _fallback.setToolTip(text);
}

void StatusNotifierTray::showMessage(const QString &title, const QString &text, const QString &tag)
{
    // The tag doesn't reach the fallback's balloon. With neither a service nor a fallback icon the
    // message is dropped.
    if (_notifications.show(title, text, 8000, tag))
        return;
    // Without a notification service, the XEmbed icon's own balloon.
    if (_fallback.hasIcon())
        _fallback.showMessage(title, text);
}

void StatusNotifierTray::popUpContextMenu()
{
    // Negative coordinates stand for "no position given" in _contextMenu().
    _contextMenu(-1, -1);
}

void StatusNotifierTray::_activate(int id)
{
    // Taken and cleared in one step, so a token serves one activation at most, even when the click
    // turns out to do nothing.
    const QString token = std::exchange(_activationToken, {});
    if (id == 0) {
        emit mouseEvent(MouseEvent::leftMouseUp, token);
        return;
    }
    // Unknown ids, headings and entries without a handler end here. The handler is copied into the
    // timer's lambda below, because a new menu may replace _entries before it runs.
    const Entry *entry = _entry(id);
    if (!entry || !entry->item.handler || entry->item.section)
        return;
    // A host may tick what was clicked by itself: the tick stays what the
    // system says until it says otherwise.
    if (entry->item.checked && _menuAdaptor)
        emit _menuAdaptor->ItemsPropertiesUpdated({{id, _properties(*entry)}}, {});
    // After the host's call has had its answer.
    QTimer::singleShot(0, this, [handler = entry->item.handler] { handler(); });
}

void StatusNotifierTray::_contextMenu(int x, int y)
{
    // On Wayland a menu of ours would open as a window of its own, away from
    // the icon: the window, which offers all the menu does, comes instead.
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        // The same path as a click on the icon, so a token the host handed over goes along.
        _activate(0);
        return;
    }
    if (x < 0 || y < 0)
        _fallback.popUpContextMenu();
    else
        _fallback.popUpContextMenuAt(QPoint(x, y));
}
