// Notifications through a real notification daemon (dunst) on a session bus
// and an X server of the test's own: sent, and a click on one (the daemon's
// default action) comes back.
#include "platform/DesktopNotifications.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TstDesktopNotifications : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;
    QProcessEnvironment _env = QProcessEnvironment::systemEnvironment();
    std::vector<std::unique_ptr<QProcess>> _started;

    QProcess &spawn(const QString &program, const QStringList &arguments)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(_env);
        process->start(program, arguments);
        _started.push_back(std::move(process));
        return *_started.back();
    }

    int dunstctl(const QStringList &arguments)
    {
        QProcess tool;
        tool.setProcessEnvironment(_env);
        tool.start(QStringLiteral("dunstctl"), arguments);
        return tool.waitForFinished(10000) ? tool.exitCode() : -1;
    }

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
        const QString runtime = _dir.filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        _env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        _env.insert(QStringLiteral("HOME"), _dir.path());
        _env.remove(QStringLiteral("WAYLAND_DISPLAY"));

        QProcess &x = spawn(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                     QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QVERIFY(x.waitForReadyRead(20000));
        _env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + QString::fromUtf8(x.readLine()).trimmed());

        QFile config(_dir.filePath(QStringLiteral("bus.conf")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                     "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n<busconfig><type>session</type>"
                     "<listen>unix:dir=" +
                     runtime.toUtf8() +
                     "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                     "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                     "<allow own=\"*\"/></policy></busconfig>\n");
        config.close();
        QProcess &bus =
            spawn(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(),
                                                  QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QVERIFY(bus.waitForReadyRead(10000));
        const QString address = QString::fromUtf8(bus.readLine()).trimmed();
        _env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8()); // before the first use of the session bus
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), qPrintable(address));
    }

    void cleanupTestCase()
    {
        // The daemon and the display before the bus.
        for (auto it = _started.rbegin(); it != _started.rend(); ++it) {
            (*it)->terminate();
            if (!(*it)->waitForFinished(5000))
                (*it)->kill();
        }
    }

    void withoutADaemonNothingIsSent()
    {
        DesktopNotifications notifications(QStringLiteral("Sonalyn"), QStringLiteral("com.nimbrel.sonalyn"));
        QVERIFY(!notifications.isAvailable());
        QVERIFY(!notifications.show(QStringLiteral("Sonalyn"), QStringLiteral("Update available: v2.0"), 8000));
    }

    void aClickComesBack()
    {
        spawn(QStringLiteral("dunst"), {});
        QTRY_VERIFY_WITH_TIMEOUT(daemonRuns(), 20000);
        DesktopNotifications notifications(QStringLiteral("Sonalyn"), QStringLiteral("com.nimbrel.sonalyn"));
        QSignalSpy clicked(&notifications, &DesktopNotifications::clicked);
        QVERIFY(notifications.isAvailable());
        QVERIFY(notifications.show(QStringLiteral("Sonalyn"), QStringLiteral("Update available: v2.0"), 0));
        QCOMPARE(dunstctl({QStringLiteral("action"), QStringLiteral("0")}), 0); // the click, as dunst does it
        QTRY_COMPARE(clicked.size(), 1);
        QCOMPARE(clicked.first().first().toString(), QString()); // dunst hands out no activation token
    }
};

QTEST_GUILESS_MAIN(TstDesktopNotifications)
#include "tst_DesktopNotifications.moc"
