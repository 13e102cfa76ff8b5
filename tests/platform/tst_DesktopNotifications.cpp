// Notifications through a real notification daemon (dunst) on a session bus
// and an X server of the test's own: sent, and a click on one (the daemon's
// default action) comes back.
#include "platform/DesktopNotifications.h"
#include "support/PrivateDesktop.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

class TstDesktopNotifications : public QObject
{
    Q_OBJECT

    PrivateDesktop _desktop;

    static bool daemonRuns()
    {
        QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
        return bus && bus->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")).value();
    }

private slots:
    void initTestCase()
    {
        for (const char *program : {"Xvfb", "dbus-daemon", "dunst", "dunstctl"})
            QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(program)).isEmpty(),
                     "not installed (./dev.sh installs it)");
        const QString failed = _desktop.start();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        // Before the first use of the session bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", _desktop.busAddress().toUtf8());
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), qPrintable(_desktop.busAddress()));
    }

    void withoutADaemonNothingIsSent()
    {
        DesktopNotifications notifications(QStringLiteral("Sonalyn"), QStringLiteral("com.nimbrel.sonalyn"));
        QVERIFY(!notifications.isAvailable());
        QVERIFY(!notifications.show(QStringLiteral("Sonalyn"), QStringLiteral("Update available: v2.0"), 8000));
    }

    void aClickComesBack()
    {
        _desktop.spawn(QStringLiteral("dunst"), {});
        QTRY_VERIFY_WITH_TIMEOUT(daemonRuns(), 20000);
        DesktopNotifications notifications(QStringLiteral("Sonalyn"), QStringLiteral("com.nimbrel.sonalyn"));
        QSignalSpy clicked(&notifications, &DesktopNotifications::clicked);
        QVERIFY(notifications.isAvailable());
        QVERIFY(notifications.show(QStringLiteral("Sonalyn"), QStringLiteral("Update available: v2.0"), 0));
        QCOMPARE(_desktop.dunstctl({QStringLiteral("action"), QStringLiteral("0")}), 0); // the click, as dunst does it
        QTRY_COMPARE(clicked.size(), 1);
        QCOMPARE(clicked.first().first().toString(), QString()); // dunst hands out no activation token
    }
};

QTEST_GUILESS_MAIN(TstDesktopNotifications)
#include "tst_DesktopNotifications.moc"
