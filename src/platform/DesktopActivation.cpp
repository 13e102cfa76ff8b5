/*
 * Puts one object on the session bus, at a path derived from its name, and turns its three
 * incoming calls into one callback. listen() registers the object and the name and only then
 * records the name, which marks this object as listening and tells the destructor what to undo.
 * Open and ActivateAction drop their own arguments and go through Activate, which picks the token
 * out of the platform data.
 */
#include "platform/DesktopActivation.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace {

QString tokenOf(const QVariantMap &platformData)
{
    // Wayland's activation token; on X11 the startup notification id.
    for (const char *key : {"activation-token", "desktop-startup-id"}) {
        // An empty entry counts as missing: with an empty activation-token and a
        // desktop-startup-id of "abc", the result is "abc".
        const QString token = platformData.value(QLatin1String(key)).toString();
        if (!token.isEmpty())
            return token;
    }
    return {};
}

} // namespace

DesktopActivation::DesktopActivation(QObject *parent)
    : QObject(parent)
{}

DesktopActivation::~DesktopActivation()
{
    if (_name.isEmpty())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The name goes before the object, so nobody can find the name with nothing behind it.
    bus.unregisterService(_name);
    bus.unregisterObject(objectPath(_name));
}

QString DesktopActivation::objectPath(const QString &name)
{
    return QLatin1Char('/') + QString(name).replace(QLatin1Char('.'), QLatin1Char('/'));
}

bool DesktopActivation::listen(const QString &name, std::function<void(const QString &)> onActivate)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !_name.isEmpty())
        return false;
    _onActivate = std::move(onActivate);
    // The object first: whoever sees the name can call it at once.
    if (!bus.registerObject(objectPath(name), this, QDBusConnection::ExportAllSlots))
        return false;
    if (!bus.registerService(name)) {
        // Leaves nothing at the path after a failure; _name stays empty, so listen() can be tried
        // again.
        bus.unregisterObject(objectPath(name));
        return false;
    }
    _name = name;
    return true;
}

void DesktopActivation::Activate(const QVariantMap &platformData)
{
    if (_onActivate)
        _onActivate(tokenOf(platformData));
}

void DesktopActivation::Open(const QStringList &, const QVariantMap &platformData)
{
    Activate(platformData);
}

void DesktopActivation::ActivateAction(const QString &, const QVariantList &, const QVariantMap &platformData)
{
    // The entry declares no actions: any is taken as a plain activation.
    Activate(platformData);
}
