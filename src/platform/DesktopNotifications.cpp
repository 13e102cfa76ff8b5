/*
 * Sends Notify calls to the notification daemon and matches its signals back to them by id. show()
 * subscribes first and then sends without blocking; the id in the reply goes into _shown, and the
 * handlers for tokens and clicks ignore ids that are not there. A token that comes before the
 * click waits in _tokens until clicked hands it out, and closing a notification drops both
 * entries. showOnce() stands apart: it blocks for the reply and records nothing.
 */
#include "platform/DesktopNotifications.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusVariant>

namespace {
const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
const QString DefaultAction = QStringLiteral("default");
constexpr int CallTimeoutMs = 2000;
} // namespace

DesktopNotifications::DesktopNotifications(QString appName, QString desktopEntry, QObject *parent)
    : QObject(parent)
    , _appName(std::move(appName))
    , _desktopEntry(std::move(desktopEntry))
{}

DesktopNotifications::~DesktopNotifications() = default;

bool DesktopNotifications::isAvailable() const
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    // Asks whether the name has an owner at this moment: a service the bus could start on demand,
    // but has not, counts as absent, and show() then returns false.
    const QDBusReply<bool> owned = bus.interface()->isServiceRegistered(Service);
    return owned.isValid() && owned.value();
}

bool DesktopNotifications::_listen()
{
    if (_listening)
        return true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // From whichever daemon sends them; the ids tell ours apart.
    _listening = bus.connect(QString(), Path, Interface, QStringLiteral("ActionInvoked"), this,
                             SLOT(_onActionInvoked(uint, QString))) &&
                 bus.connect(QString(), Path, Interface, QStringLiteral("NotificationClosed"), this,
                             SLOT(_onClosed(uint, uint)));
    (void)bus.connect(QString(), Path, Interface, QStringLiteral("ActivationToken"), this,
                      SLOT(_onActivationToken(uint, QString)));
    // ActivationToken has no say in the result: without it clicks still arrive, and clicked
    // carries an empty token.
    return _listening;
}

namespace {

// Daemons that know these show a notification with the same tag in place of
// the last, also one from another process.
void tagHints(QVariantMap &hints, const QString &tag)
{
    if (tag.isEmpty())
        return;
    // The value has to be the same in show() and showOnce() for one to replace the other: the tag
    // "update" gives "sonalyn-update" in both.
    const QString stack = QStringLiteral("sonalyn-") + tag;
    hints.insert(QStringLiteral("x-canonical-private-synchronous"), stack);
    hints.insert(QStringLiteral("x-dunst-stack-tag"), stack);
}

} // namespace

bool DesktopNotifications::showOnce(const QString &appName, const QString &desktopEntry, const QString &title,
                                    const QString &text, const QString &tag, int waitMs)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), desktopEntry);
    tagHints(hints, tag);
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    // The C++ types form the D-Bus signature of the call, so their order and kind matter: uint(0),
    // not a plain 0, is the id to replace, and 0 replaces nothing.
    call << appName << uint(0) << desktopEntry << title << text << QStringList() << hints << 4000;
    const QDBusMessage answer = bus.call(call, QDBus::Block, waitMs);
    // A timeout comes back as an error message, so it gives false just as a refusal does.
    return answer.type() == QDBusMessage::ReplyMessage;
}

bool DesktopNotifications::show(const QString &title, const QString &text, int timeoutMs, const QString &tag)
{
    if (!_listen() || !isAvailable())
        return false;
    uint replaces = 0;
    // Looks the id up by its tag: with 7 stored under "update", a second "update" replaces 7. No
    // match gives 0, a new notification; so does a first one whose reply is still pending, and
    // then only the hints can join the two. Untagged ones are stored under an empty string, so
    // searching for that would replace an unrelated one.
    if (!tag.isEmpty())
        replaces = _shown.key(tag, 0);
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), _desktopEntry);
    tagHints(hints, tag);
    // The click on the notification itself is the "default" action: the
    // label is what daemons that list actions show for it.
    const QStringList actions{DefaultAction, QStringLiteral("Show %1").arg(_appName)};
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    call << _appName << replaces << _desktopEntry << title << text << actions << hints << timeoutMs;
    // Not waited for: a slow daemon must not hold up the window. Its id
    // comes back long before anyone can click the notification.
    auto *pending = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, CallTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, tag](QDBusPendingCallWatcher *answer) {
        answer->deleteLater();
        const QDBusPendingReply<uint> id = *answer;
        // A failed call records nothing, though show() has already returned true: that only means
        // the call was sent.
        if (id.isValid())
            _shown.insert(id.value(), tag);
    });
    return true;
}

void DesktopNotifications::_onActivationToken(uint id, const QString &token)
{
    if (_shown.contains(id))
        _tokens.insert(id, token);
}

void DesktopNotifications::_onActionInvoked(uint id, const QString &action)
{
    if (!_shown.contains(id) || action != DefaultAction)
        return;
    // take() also removes the token, so it is handed out once; with none stored it gives an empty
    // string.
    emit clicked(_tokens.take(id));
}

void DesktopNotifications::_onClosed(uint id, uint)
{
    _shown.remove(id);
    _tokens.remove(id);
}
