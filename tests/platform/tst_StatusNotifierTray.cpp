// The tray's item and a host's watcher on a session bus of the test's own:
// the watcher's protocol version is read before the item registers, and one
// the item does not know (or none) is told, the item registering all the same.
#include "platform/StatusNotifierTray.h"
#include "support/PrivateDesktop.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QRegularExpression>
#include <QTest>

#include <unistd.h>

namespace {

const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

// A watcher that answers its protocol version with `version`, or with
// `error` when there is none; it keeps what it was asked, in order.
class Watcher final : public QDBusVirtualObject
{
public:
    Watcher(QVariant version, QDBusError::ErrorType error)
        : _version(std::move(version))
        , _error(error)
    {}

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        const QList<QVariant> arguments = message.arguments();
        if (message.member() == QLatin1String("Get") &&
            arguments == QList<QVariant>{WatcherService, QStringLiteral("ProtocolVersion")}) {
            asked << QStringLiteral("version");
            connection.send(_version.isValid() ? message.createReply(QVariant::fromValue(QDBusVariant(_version)))
                                               : message.createErrorReply(_error, QStringLiteral("No such property")));
        } else if (message.member() == QLatin1String("RegisterStatusNotifierItem")) {
            asked << QStringLiteral("register ") + arguments.value(0).toString();
            connection.send(message.createReply());
        } else {
            return false;
        }
        return true;
    }

    QStringList asked;

private:
    QVariant _version;
    QDBusError::ErrorType _error;
};

} // namespace

class TstStatusNotifierTray : public QObject
{
    Q_OBJECT

    PrivateDesktop _desktop;

private slots:
    void initTestCase()
    {
        const QString failed = _desktop.start();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        // Before the first use of the session bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", _desktop.busAddress().toUtf8());
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), qPrintable(_desktop.busAddress()));
    }

    void theWatchersVersionIsReadFirstAndAnyOtherTold_data()
    {
        QTest::addColumn<QVariant>("version");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("told"); // the warning, or none
        const QString anyway = QStringLiteral("; registering with it all the same");
        QTest::newRow("0, the protocol's") << QVariant(0) << 0 << QString();
        QTest::newRow("1") << QVariant(1) << 0
                           << QStringLiteral("The tray's watcher reports protocol version 1") + anyway;
        QTest::newRow("0 as text") << QVariant(QStringLiteral("0")) << 0
                                   << QStringLiteral(
                                          "The tray's watcher reports protocol version \"0\", not a number") +
                                          anyway;
        QTest::newRow("none, as Qt says it")
            << QVariant() << int(QDBusError::UnknownProperty)
            << QStringLiteral("The tray's watcher reports no protocol version") + anyway;
        QTest::newRow("none, as GLib says it")
            << QVariant() << int(QDBusError::InvalidArgs)
            << QStringLiteral("The tray's watcher reports no protocol version") + anyway;
    }
    void theWatchersVersionIsReadFirstAndAnyOtherTold()
    {
        QFETCH(QVariant, version);
        QFETCH(int, error);
        QFETCH(QString, told);
        QDBusConnection bus = QDBusConnection::connectToBus(_desktop.busAddress(), QStringLiteral("watcher"));
        Watcher watcher(version, QDBusError::ErrorType(error));
        QVERIFY(bus.registerVirtualObject(QStringLiteral("/StatusNotifierWatcher"), &watcher));
        QVERIFY(bus.registerService(WatcherService));
        if (told.isEmpty())
            QTest::failOnWarning(QRegularExpression(QStringLiteral("protocol version")));
        else
            QTest::ignoreMessage(QtWarningMsg, qPrintable(told));
        {
            StatusNotifierTray tray;
            QVERIFY(
                tray.initialise(QStringLiteral("Sonalyn"), QStringLiteral(":/icon.rgba"), QStringLiteral("Sonalyn")));
            const QStringList expected{QStringLiteral("version"),
                                       QStringLiteral("register org.kde.StatusNotifierItem-%1-1").arg(::getpid())};
            QTRY_COMPARE(watcher.asked, expected);
            QVERIFY(tray.isAvailable());
        }
        bus.unregisterService(WatcherService);
        bus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
        QDBusConnection::disconnectFromBus(QStringLiteral("watcher"));
    }
};

QTEST_MAIN(TstStatusNotifierTray)
#include "tst_StatusNotifierTray.moc"
