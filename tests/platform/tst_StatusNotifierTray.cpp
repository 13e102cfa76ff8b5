// The tray's item and a host's watcher on a session bus of the test's own:
// the watcher's protocol version is read before the item registers, and one
// the item does not know (or none) is told, the item registering all the same.
// The item and its menu are read over that bus from a second connection, as
// a host reads them: the icon by name from our icon theme, the defaults as
// radio toggles.
#include "platform/StatusNotifierTray.h"
#include "support/PrivateDesktop.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString ItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString ThemeIcon = QStringLiteral("/hicolor/scalable/apps/com.nimbrel.sonalyn-symbolic.svg");

class Updates : public QObject
{
    Q_OBJECT

public:
    QStringList updates;

public slots:
    void seen(const QDBusMessage &message)
    {
        const QDBusArgument changed = qvariant_cast<QDBusArgument>(message.arguments().value(0));
        changed.beginArray();
        while (!changed.atEnd()) {
            int id = 0;
            QVariantMap properties;
            changed.beginStructure();
            changed >> id >> properties;
            changed.endStructure();
            updates << properties.value(QStringLiteral("label")).toString() + QLatin1Char(' ') +
                           properties.value(QStringLiteral("toggle-state")).toString();
        }
        changed.endArray();
    }
};

// The host's side of the bus: a connection of its own, its calls answered
// while it waits (the item lives on this thread).
class Host
{
public:
    explicit Host(const QString &address)
        : _bus(QDBusConnection::connectToBus(address, QStringLiteral("host")))
    {}
    ~Host() { QDBusConnection::disconnectFromBus(QStringLiteral("host")); }

    QDBusMessage call(const QString &path, const QString &interface, const QString &method,
                      const QList<QVariant> &arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(::getpid()), path, interface, method);
        message.setArguments(arguments);
        return _bus.call(message, QDBus::BlockWithGui, 5000);
    }
    QVariant property(const QString &name)
    {
        const QDBusMessage reply =
            call(QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.freedesktop.DBus.Properties"),
                 QStringLiteral("Get"), {ItemInterface, name});
        if (reply.type() != QDBusMessage::ReplyMessage)
            return QStringLiteral("(error: %1)").arg(reply.errorMessage());
        return qvariant_cast<QDBusVariant>(reply.arguments().value(0)).variant();
    }
    // The menu's entries under the root, each "label toggle-type toggle-state"
    // (the last two only where the entry has them), as GetLayout gives them.
    QStringList menu()
    {
        const QDBusMessage reply = call(QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
                                        QStringLiteral("GetLayout"), {0, -1, QStringList()});
        if (reply.type() != QDBusMessage::ReplyMessage)
            return {QStringLiteral("(error: %1)").arg(reply.errorMessage())};
        const QDBusArgument layout = qvariant_cast<QDBusArgument>(reply.arguments().value(1));
        QStringList lines;
        int id = 0;
        QVariantMap properties;
        layout.beginStructure();
        layout >> id >> properties;
        layout.beginArray();
        while (!layout.atEnd()) {
            QDBusVariant child;
            layout >> child;
            const QDBusArgument entry = qvariant_cast<QDBusArgument>(child.variant());
            QVariantMap props;
            entry.beginStructure();
            entry >> id >> props;
            QStringList line{props.value(QStringLiteral("label"), QStringLiteral("---")).toString()};
            if (props.contains(QStringLiteral("toggle-type")))
                line << props.value(QStringLiteral("toggle-type")).toString()
                     << props.value(QStringLiteral("toggle-state")).toString();
            lines << line.join(QLatin1Char(' '));
            entry.beginArray();
            while (!entry.atEnd()) {
                QDBusVariant grandchild;
                entry >> grandchild;
            }
            entry.endArray();
            entry.endStructure();
        }
        layout.endArray();
        layout.endStructure();
        return lines;
    }

    // What ItemsPropertiesUpdated said, as "label toggle-state" per entry
    // it names, once the menu signals a change.
    QStringList updates() const { return _updated.updates; }
    bool listen()
    {
        return _bus.connect(QString(), QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
                            QStringLiteral("ItemsPropertiesUpdated"), &_updated, SLOT(seen(QDBusMessage)));
    }

private:
    QDBusConnection _bus;
    Updates _updated;
};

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

    // The icon by name where the theme of ours holds it, so that each host
    // draws it in its own style; with the theme missing or broken only the
    // pixmaps, which every host draws, and no name a host would not find.
    void theIconGoesByNameFromOurThemeWhereItHasIt_data()
    {
        QTest::addColumn<QString>("theme"); // "installed", or a case made in a folder of the test's
        QTest::addColumn<bool>("named");
        QTest::newRow("the installed theme") << QStringLiteral("installed") << true;
        QTest::newRow("a copy of it elsewhere") << QStringLiteral("copy") << true;
        QTest::newRow("no theme") << QStringLiteral("none") << false;
        QTest::newRow("a folder where the icon should be") << QStringLiteral("folder") << false;
        QTest::newRow("an empty icon") << QStringLiteral("empty") << false;
    }
    void theIconGoesByNameFromOurThemeWhereItHasIt()
    {
        QFETCH(QString, theme);
        QFETCH(bool, named);
        const QString installed = StatusNotifierTray::installedIconTheme();
        QVERIFY2(QFile::exists(installed + ThemeIcon), qPrintable(installed + ThemeIcon));
        QTemporaryDir dir;
        QString folder = dir.path() + QStringLiteral("/icons");
        const QString icon = folder + ThemeIcon;
        QVERIFY(QDir().mkpath(QFileInfo(icon).path()));
        if (theme == QLatin1String("installed"))
            folder = installed;
        else if (theme == QLatin1String("copy"))
            QVERIFY(QFile::copy(installed + ThemeIcon, icon));
        else if (theme == QLatin1String("none"))
            folder = dir.path() + QStringLiteral("/nothing");
        else if (theme == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(icon));
        else if (theme == QLatin1String("empty"))
            QVERIFY(QFile(icon).open(QIODevice::WriteOnly));

        StatusNotifierTray tray(nullptr, folder);
        // No host here: the item is on the bus all the same, for one to come.
        (void)tray.initialise(QStringLiteral("Sonalyn"), QStringLiteral(":/icon.rgba"), QStringLiteral("Sonalyn"));
        Host host(_desktop.busAddress());
        const QString name = host.property(QStringLiteral("IconName")).toString();
        const QString path = host.property(QStringLiteral("IconThemePath")).toString();
        if (named) {
            QCOMPARE(name, QStringLiteral("com.nimbrel.sonalyn-symbolic"));
            QCOMPARE(path, QDir::cleanPath(folder));
            // Where a host looks for the name under that path.
            QVERIFY2(
                QFileInfo(path + QStringLiteral("/hicolor/scalable/apps/") + name + QStringLiteral(".svg")).isFile(),
                qPrintable(path));
        } else {
            QCOMPARE(name, QString());
            QCOMPARE(path, QString());
        }
        const QDBusArgument pixmaps = qvariant_cast<QDBusArgument>(host.property(QStringLiteral("IconPixmap")));
        QCOMPARE(pixmaps.currentSignature(), QStringLiteral("a(iiay)"));
        int sizes = 0;
        pixmaps.beginArray();
        while (!pixmaps.atEnd()) {
            int width = 0;
            int height = 0;
            QByteArray argb;
            pixmaps.beginStructure();
            pixmaps >> width >> height >> argb;
            pixmaps.endStructure();
            QCOMPARE(argb.size(), qsizetype(width) * height * 4);
            ++sizes;
        }
        pixmaps.endArray();
        QVERIFY2(sizes > 0, "no pixmaps for the hosts that take those");
    }

    // One output and one input is the default: the entries are radio
    // toggles, the default's on; headings and actions toggle nothing.
    void theDefaultsAreRadioToggles()
    {
        StatusNotifierTray tray;
        (void)tray.initialise(QStringLiteral("Sonalyn"), QStringLiteral(":/icon.rgba"), QStringLiteral("Sonalyn"));
        const auto nothing = [] {};
        QVERIFY(tray.setContextMenu(
            {Tray::MenuItem::heading(QStringLiteral("Outputs")),
             Tray::MenuItem::choice(QStringLiteral("desk"), QStringLiteral("Desk"), nothing, true),
             Tray::MenuItem::choice(QStringLiteral("line"), QStringLiteral("Line"), nothing, false),
             Tray::MenuItem::heading(QStringLiteral("Inputs")),
             Tray::MenuItem::choice(QStringLiteral("mic"), QStringLiteral("Mic"), nothing, true),
             Tray::MenuItem::separator(), Tray::MenuItem::action(QStringLiteral("Quit"), nothing)}));
        Host host(_desktop.busAddress());
        const QStringList expected{QStringLiteral("Outputs"),      QStringLiteral("Desk radio 1"),
                                   QStringLiteral("Line radio 0"), QStringLiteral("Inputs"),
                                   QStringLiteral("Mic radio 1"),  QStringLiteral("---"),
                                   QStringLiteral("Quit")};
        QCOMPARE(host.menu(), expected);
    }

    // A host that keeps the menu it read (GNOME Shell, Plasma) learns of a
    // new default from the menu's signal alone.
    void aNewDefaultIsSignalledToTheHost()
    {
        StatusNotifierTray tray;
        (void)tray.initialise(QStringLiteral("Sonalyn"), QStringLiteral(":/icon.rgba"), QStringLiteral("Sonalyn"));
        const auto menu = [](bool deskChosen) {
            const auto nothing = [] {};
            return QList<Tray::MenuItem>{
                Tray::MenuItem::heading(QStringLiteral("Outputs")),
                Tray::MenuItem::choice(QStringLiteral("desk"), QStringLiteral("Desk"), nothing, deskChosen),
                Tray::MenuItem::choice(QStringLiteral("line"), QStringLiteral("Line"), nothing, !deskChosen)};
        };
        QVERIFY(tray.setContextMenu(menu(true)));
        Host host(_desktop.busAddress());
        QVERIFY(host.listen());
        QCOMPARE(host.menu().value(1), QStringLiteral("Desk radio 1")); // read, as a host does first
        QVERIFY(tray.setContextMenu(menu(false)));
        const QStringList expected{QStringLiteral("Desk 0"), QStringLiteral("Line 1")};
        QTRY_COMPARE(host.updates(), expected);
    }
};

QTEST_MAIN(TstStatusNotifierTray)
#include "tst_StatusNotifierTray.moc"
