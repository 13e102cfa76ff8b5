// The preferred order as a user lives with it: the real binary running, on a
// private PulseAudio (or PipeWire) server whose null sinks and sources the
// test loads and unloads, with a real notification daemon (dunst) on a
// session bus of the test's own. The order is set with `sonalyn prefer`.
#include "app/SingleInstance.h"
#include "models/AudioDevice.h"
#include "support/PrivateDesktop.h"
#include "support/PrivateSoundServer.h"
#include "support/TestSupport.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <memory>

namespace {

// What a finished command left behind. The code stays -1 when the command timed out, did not start
// or crashed, so a check against a real status such as 0, 1 or 2 cannot pass by accident.
struct Run
{
    int code = -1;
    QString out;
    QString err;
};

// What each null device is called, by node name.
const QMap<QString, QString> Descriptions{{QStringLiteral("desk"), QStringLiteral("Desk Speakers")},
                                          {QStringLiteral("hdmi"), QStringLiteral("HDMI Output")},
                                          {QStringLiteral("headset"), QStringLiteral("Headset")},
                                          {QStringLiteral("dock"), QStringLiteral("Dock")}};

} // namespace

// Each test, and each data row, gets its own sound server and home, while the bus and dunst serve
// them all. The usual path is arrange(), which sets the order and the devices, then startApp(),
// then a device loaded or unloaded. What the program did is read from outside: the server's
// default, the counts in its log, dunst's history and pactl's lists. The program works on its own
// time, so checks poll, and counts are compared with a value taken before the change.
class TstPreferredOrderLive : public QObject
{
    Q_OBJECT

    PrivateDesktop _desktop; // for dunst
    std::unique_ptr<PrivateSoundServer> _server;
    std::unique_ptr<TestHome> _home;
    std::unique_ptr<QProcess> _app;
    // The value is the server's module index, which unloading needs. Sinks and sources share this
    // map, so their node names must differ.
    QMap<QString, int> _modules;       // loaded devices by node name
    std::unique_ptr<QProcess> _events; // `pactl subscribe`

    // Built anew on each call, because the home and the server are replaced for each test. Both
    // must exist before anything is started with it.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), _home->path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), _server->runtimeDir());
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")); // no stand-in system_profiler
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), _desktop.busAddress());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Variables of the user's session that would win over the ones set above: PULSE_SERVER,
        // for one, names a server directly, and the XDG directories take precedence over those
        // under HOME.
        for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "WAYLAND_DISPLAY", "DISPLAY", "PULSE_SERVER"})
            env.remove(QLatin1String(name));
        return env;
    }

    // Blocks until the program ends, for at most 30 seconds.
    Run run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(program, arguments);
        // Also false when the program could not be started. After a timeout the process is killed
        // and waited for, so that it does not outlive this call.
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
            return {};
        }
        // After a crash exitCode() means nothing, so -1 takes its place; the output collected so
        // far is still returned.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
    }
    Run sonalyn(const QStringList &arguments) { return run(QStringLiteral(SONALYN_BINARY), arguments); }

    bool load(const QString &node)
    {
        // A negative index means that the sink was not loaded. It is not recorded, so that a later
        // arrange() tries the node again.
        const int module = _server->loadSink(node, Descriptions.value(node));
        if (module >= 0)
            _modules.insert(node, module);
        return module >= 0;
    }
    // The node must have been loaded before: take() on an absent one yields 0, which looks like an
    // index and not like a failure. The entry is gone afterwards, whatever the server answers.
    bool unload(const QString &node) { return _server->unload(_modules.take(node)); }
    bool loadSource(const QString &node, const QString &description)
    {
        const int module = _server->loadSource(node, description);
        if (module >= 0)
            _modules.insert(node, module);
        return module >= 0;
    }

    // The bodies of every notification shown so far, oldest first.
    QStringList notifications()
    {
        QByteArray json;
        // If dunstctl fails, the JSON stays empty, each step of the parsing below gives an empty
        // value and the list comes out empty.
        _desktop.dunstctl({QStringLiteral("history")}, &json);
        QStringList bodies;
        // The history is a list within a list: the outer "data" array holds one array of
        // notifications, the newest first, hence the prepend below.
        const QJsonArray all = QJsonDocument::fromJson(json).object().value(QStringLiteral("data")).toArray();
        for (const QJsonValue &n : all.at(0).toArray())
            bodies.prepend(
                n.toObject().value(QStringLiteral("body")).toObject().value(QStringLiteral("data")).toString());
        return bodies;
    }

    // Joins all the logs in this home, so the counts taken from it go on growing when the program
    // is restarted within a test. They begin at zero again only with the next test's home.
    QString logText() const
    {
        QString text;
        QDirIterator it(_home->logsDir(), {QStringLiteral("sonalyn-*.log")}, QDir::Files);
        while (it.hasNext())
            text += QString::fromUtf8(readAll(it.next()));
        return text;
    }
    int switchesMade() const { return int(logText().count(QStringLiteral("By the preferred order: made"))); }
    // Counts each outcome the program logs, a switch made or not, so it also shows that the
    // program has looked at a change and left the default alone.
    int decisions() const { return int(logText().count(QStringLiteral("By the preferred order:"))); }

    void startApp()
    {
        _app = std::make_unique<QProcess>();
        _app->setProcessEnvironment(environment());
        // An earlier run in the same home has left such lines already. If it left one, this start
        // is complete only when there are two.
        const int before = int(logText().count(QStringLiteral("Loaded ")));
        _app->start(QStringLiteral(SONALYN_BINARY), {});
        const QString socket = SingleInstance::socketName(_home->storeDir());
        // Waits for both the socket and a new "Loaded " line, so that a test does not change
        // devices before the program has read them.
        QVERIFY2(
            QTest::qWaitFor(
                [&] { return QFile::exists(socket) && logText().count(QStringLiteral("Loaded ")) > before; }, 20000),
            qPrintable(QString::fromUtf8(_app->readAllStandardError())));
    }
    void stopApp()
    {
        // cleanup() calls this after each test, also when the program was never started or the
        // test has stopped it already.
        if (!_app)
            return;
        // Asks first, so that the program can end in its own way; it is killed only if it is still
        // there after 10 seconds.
        _app->terminate();
        if (!_app->waitForFinished(10000))
            _app->kill();
        _app.reset();
    }

    // Server events ("Event 'change' on server") from now on, as `pactl subscribe` prints them.
    void listen()
    {
        _events = std::make_unique<QProcess>();
        _events->setProcessEnvironment(environment());
        _events->start(QStringLiteral("pactl"), {QStringLiteral("subscribe")});
        QVERIFY(_events->waitForStarted(5000));
    }
    // Reading empties the buffer, so a second call counts only the events since the first.
    // listen() must have been called before.
    int serverChanges()
    {
        return int(QString::fromUtf8(_events->readAllStandardOutput()).count(QStringLiteral("on server")));
    }

    // Which sink a stream of `client` (its pid) plays to, or source it reads; by node name.
    QString deviceOfStream(qint64 pid, bool playback)
    {
        // A stream names its device only by index, so two lists are needed. A stream with "sink"
        // 3, where sink 3 is called "desk", gives "desk".
        const Run listed =
            run(QStringLiteral("pactl"), {QStringLiteral("--format=json"), QStringLiteral("list"),
                                          playback ? QStringLiteral("sink-inputs") : QStringLiteral("source-outputs")});
        const Run devices =
            run(QStringLiteral("pactl"), {QStringLiteral("--format=json"), QStringLiteral("list"),
                                          playback ? QStringLiteral("sinks") : QStringLiteral("sources")});
        QMap<qint64, QString> names;
        for (const QJsonValue &d : QJsonDocument::fromJson(devices.out.toUtf8()).array())
            names.insert(d[QStringLiteral("index")].toInteger(), d[QStringLiteral("name")].toString());
        for (const QJsonValue &s : QJsonDocument::fromJson(listed.out.toUtf8()).array()) {
            const QJsonObject props = s[QStringLiteral("properties")].toObject();
            // PulseAudio keeps properties as text, so the pid is compared as text too.
            if (props.value(QStringLiteral("application.process.id")).toString() == QString::number(pid))
                return names.value(s[playback ? QStringLiteral("sink") : QStringLiteral("source")].toInteger());
        }
        // Empty while the stream is not listed yet, which lets the callers poll until it appears.
        return {};
    }
    // Without a device the stream goes to the server's default; with one it is sent there on
    // purpose. The caller keeps the process, whose pid is what deviceOfStream() looks for.
    std::unique_ptr<QProcess> stream(bool playback, const QString &device = {})
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment());
        QStringList arguments{playback ? QStringLiteral("--playback") : QStringLiteral("--record")};
        if (!device.isEmpty())
            arguments << QStringLiteral("--device=") + device;
        if (playback) {
            // Endless silence: the stream must not run out of input and end in the middle of a
            // test.
            process->setStandardInputFile(QStringLiteral("/dev/zero"));
        } else {
            // Otherwise the recorded sound would pile up in the QProcess buffer.
            process->setStandardOutputFile(QProcess::nullDevice());
        }
        process->start(QStringLiteral("pacat"), arguments);
        process->waitForStarted(5000);
        return process;
    }
    static void end(std::unique_ptr<QProcess> &process)
    {
        process->kill();
        process->waitForFinished(5000);
    }

    // Sets the output order while every named device is loaded, then
    // leaves loaded only `present`, `chosen` the default.
    void arrange(const QStringList &order, const QString &presentNodes, const QString &chosen)
    {
        // Node names separated by spaces, so "desk hdmi" leaves those two and unloads headset and
        // dock.
        const QStringList present = presentNodes.split(u' ', Qt::SkipEmptyParts);
        // `prefer` refuses a name it cannot find, so even devices that are to be absent later must
        // be there while the order is set. The unloading below also counts on each of them being
        // loaded.
        for (const QString &node : Descriptions.keys())
            if (!_modules.contains(node))
                QVERIFY(load(node));
        if (!order.isEmpty()) {
            const Run set = sonalyn(QStringList{QStringLiteral("prefer")} + order);
            QVERIFY2(set.code == 0, qPrintable(set.err));
        }
        for (const QString &node : Descriptions.keys())
            if (!present.contains(node))
                QVERIFY(unload(node));
        // Comes last, because unloading the default makes the server choose another by itself. The
        // chosen node must be one of those present.
        QVERIFY(_server->setDefaultSink(chosen));
    }

private slots:
    void initTestCase()
    {
        for (const char *program : {"dbus-daemon", "dunst", "dunstctl", "pactl", "pacat"})
            QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(program)).isEmpty(),
                     "not installed (./dev.sh installs it)");
        const QString failed = _desktop.start();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        _desktop.spawn(QStringLiteral("dunst"), {});
        // dunst starts in the background; it is ready once it answers over the bus, and a
        // notification sent earlier could be missed.
        QVERIFY(QTest::qWaitFor([this] { return _desktop.dunstctl({QStringLiteral("is-paused")}) == 0; }, 10000));
    }

    void init()
    {
        _server = std::make_unique<PrivateSoundServer>();
        const QString failed = _server->start();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        _home = std::make_unique<TestHome>();
        QVERIFY(seedSettings(*_home)); // autoUpdate off: no test asks the maker's server
    }

    // The program is stopped first, while its server and home still exist. The module indexes
    // belong to this server and mean nothing to the next one.
    void cleanup()
    {
        stopApp();
        _events.reset();
        _modules.clear();
        _home.reset();
        _server.reset();
    }

    // The program runs; one device comes or goes. `switches`: how many the
    // order makes at that change (-1: at most one, the server may have
    // chosen the same by itself).
    void theOrderChoosesWhenDevicesComeAndGo_data()
    {
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QString>("present");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("change"); // "+node" loads it, "-node" unloads it
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("switches");
        const QStringList headsetFirst{QStringLiteral("Headset"), QStringLiteral("Desk Speakers")};
        // Desk is the default and the only device of the order present; headset ranks above it, so
        // its arrival makes one switch.
        QTest::newRow("connect above the default")
            << headsetFirst << QStringLiteral("desk hdmi") << QStringLiteral("desk") << QStringLiteral("+headset")
            << QStringLiteral("headset") << 1;
        QTest::newRow("connect below the default")
            << headsetFirst << QStringLiteral("headset hdmi") << QStringLiteral("headset") << QStringLiteral("+desk")
            << QStringLiteral("headset") << 0;
        QTest::newRow("a device outside the order") << headsetFirst << QStringLiteral("desk") << QStringLiteral("desk")
                                                    << QStringLiteral("+hdmi") << QStringLiteral("desk") << 0;
        // When headset goes, the server itself falls back to hdmi or desk. From hdmi the order has
        // to switch to desk; if the server took desk, nothing is left to do.
        QTest::newRow("the default goes away")
            << headsetFirst << QStringLiteral("headset hdmi desk") << QStringLiteral("headset")
            << QStringLiteral("-headset") << QStringLiteral("desk") << -1;
        // Headset is absent throughout, so the order has no say, and hdmi becomes the default as
        // the only sink left.
        QTest::newRow("none of the order present")
            << QStringList{QStringLiteral("Headset")} << QStringLiteral("desk hdmi") << QStringLiteral("desk")
            << QStringLiteral("-desk") << QStringLiteral("hdmi") << 0;
    }
    void theOrderChoosesWhenDevicesComeAndGo()
    {
        QFETCH(QStringList, order);
        QFETCH(QString, present);
        QFETCH(QString, chosen);
        QFETCH(QString, change);
        QFETCH(QString, expected);
        QFETCH(int, switches);
        arrange(order, present, chosen);
        startApp();
        QTRY_VERIFY_WITH_TIMEOUT(decisions() >= 1, 20000); // the order applied at the start
        // In each row the chosen default is already the best device of the order present, or none
        // of them is present, so the start must not move it.
        QCOMPARE(_server->defaultSink(), chosen);
        const int before = switchesMade(), decided = decisions();
        // dunst runs on through all the tests, so its history may hold notifications from earlier
        // rows, even with the same text.
        const qsizetype told = notifications().size();
        // Only now, so that the default set by arrange() is not among the events counted.
        listen();

        const QString node = change.mid(1);
        QVERIFY(change.startsWith(u'+') ? load(node) : unload(node));
        // Must come before the default is compared: where the expected node is the default
        // already, that check would pass before the program had noticed the change.
        QTRY_VERIFY_WITH_TIMEOUT(decisions() > decided, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(_server->defaultSink(), expected, 20000);
        const int made = switchesMade() - before;
        if (switches >= 0)
            QCOMPARE(made, switches);
        QVERIFY2(made <= 1, qPrintable(logText()));
        if (made == 1)
            QTRY_VERIFY_WITH_TIMEOUT(
                notifications().mid(told).contains(QStringLiteral("Output: ") + Descriptions.value(expected)), 20000);
        // On PulseAudio each default change is one server event: the order's, and the server's own.
        if (_server->kind() == PrivateSoundServer::Kind::pulseaudio)
            QVERIFY(serverChanges() <= 2);
    }

    // At the start the order applies once; it is kept across a restart.
    void theOrderAppliesAtStartAndSurvivesARestart()
    {
        // Here the default differs from the first of the order, so the start itself has to switch.
        arrange({QStringLiteral("desk"), QStringLiteral("HDMI")}, QStringLiteral("desk hdmi"), QStringLiteral("hdmi"));
        startApp();
        QTRY_COMPARE_WITH_TIMEOUT(_server->defaultSink(), QStringLiteral("desk"), 20000);
        QCOMPARE(switchesMade(), 1);
        stopApp();
        // With the program stopped nothing puts desk back, so the second start has a switch to
        // make again.
        QVERIFY(_server->setDefaultSink(QStringLiteral("hdmi")));
        startApp();
        QTRY_COMPARE_WITH_TIMEOUT(_server->defaultSink(), QStringLiteral("desk"), 20000);
        // The log of the first run is still in the home and is counted too: one switch for each
        // start.
        QCOMPARE(switchesMade(), 2);
        const Run printed = sonalyn({QStringLiteral("prefer")});
        QCOMPARE(printed.out, QStringLiteral("Desk Speakers\nHDMI Output\n"));
    }

    // A switch by hand stands through a device outside the order; the next
    // device of the order that comes applies the order again.
    void aChoiceByHandStandsUntilADeviceOfTheOrderComes()
    {
        arrange({QStringLiteral("Headset"), QStringLiteral("Desk Speakers")}, QStringLiteral("desk hdmi"),
                QStringLiteral("desk"));
        startApp();
        QTRY_VERIFY_WITH_TIMEOUT(decisions() >= 1, 20000);
        QCOMPARE(sonalyn({QStringLiteral("default"), QStringLiteral("--quiet"), QStringLiteral("HDMI")}).code, 0);
        QTRY_COMPARE(_server->defaultSink(), QStringLiteral("hdmi"));
        int decided = decisions();
        QVERIFY(load(QStringLiteral("dock")));
        // A new decision shows that the program has seen the dock; only then does an unchanged
        // default prove that the choice by hand stands.
        QTRY_VERIFY2_WITH_TIMEOUT(decisions() > decided, qPrintable(logText().right(1500)), 20000);
        QCOMPARE(_server->defaultSink(), QStringLiteral("hdmi"));
        decided = decisions();
        QVERIFY(load(QStringLiteral("headset")));
        QTRY_COMPARE_WITH_TIMEOUT(_server->defaultSink(), QStringLiteral("headset"), 20000);
        QCOMPARE(sonalyn({QStringLiteral("prefer")}).out, QStringLiteral("Headset\nDesk Speakers\n"));
    }

    // What plays or records on the old default follows the switch; a stream
    // sent to another device on purpose stays there.
    void streamsFollowTheOrdersSwitch()
    {
        QVERIFY(loadSource(QStringLiteral("mic"), QStringLiteral("Laptop Mic")));
        QVERIFY(loadSource(QStringLiteral("headset_mic"), QStringLiteral("Headset Mic")));
        QVERIFY(sonalyn({QStringLiteral("prefer"), QStringLiteral("--input"), QStringLiteral("Headset Mic"),
                         QStringLiteral("Laptop Mic")})
                    .code == 0);
        // Unloaded only after the input order is set, so that the microphone can come back later
        // as the better input.
        QVERIFY(_server->unload(_modules.take(QStringLiteral("headset_mic"))));
        QVERIFY(_server->setDefaultSource(QStringLiteral("mic")));
        arrange({QStringLiteral("Headset"), QStringLiteral("Desk Speakers")}, QStringLiteral("desk hdmi"),
                QStringLiteral("desk"));
        startApp();
        // An order for outputs and one for inputs are set, so two decisions are awaited.
        QTRY_VERIFY_WITH_TIMEOUT(decisions() >= 2, 20000);
        auto playing = stream(true);
        auto recording = stream(false);
        auto routed = stream(true, QStringLiteral("hdmi"));
        // The streams must be seen on the old devices first. One that connected after the switch
        // would start on the new default and prove nothing about being moved.
        QTRY_COMPARE_WITH_TIMEOUT(deviceOfStream(playing->processId(), true), QStringLiteral("desk"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(deviceOfStream(recording->processId(), false), QStringLiteral("mic"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(deviceOfStream(routed->processId(), true), QStringLiteral("hdmi"), 20000);

        QVERIFY(load(QStringLiteral("headset")));
        QVERIFY(loadSource(QStringLiteral("headset_mic"), QStringLiteral("Headset Mic")));
        QTRY_COMPARE_WITH_TIMEOUT(_server->defaultSink(), QStringLiteral("headset"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(_server->defaultSource(), QStringLiteral("headset_mic"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(deviceOfStream(playing->processId(), true), QStringLiteral("headset"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(deviceOfStream(recording->processId(), false), QStringLiteral("headset_mic"), 20000);
        // Checked once, after the other two have moved, since this stream should not have moved at
        // all.
        QCOMPARE(deviceOfStream(routed->processId(), true), QStringLiteral("hdmi"));
        end(playing);
        end(recording);
        end(routed);
    }

    // Names as `default` finds them: an unknown one, or one of two, changes nothing.
    void namesThatAreNotOneDeviceChangeNothing_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("status");
        // The first name is fine and the second is not: the whole command is refused, and no half
        // of the order is stored.
        QTest::newRow("unknown") << QStringList{QStringLiteral("Desk Speakers"), QStringLiteral("Kitchen")} << 1;
        // "d" fits both devices present, Desk Speakers and Dock, and gets a status of its own.
        QTest::newRow("ambiguous") << QStringList{QStringLiteral("d")} << 2;
    }
    void namesThatAreNotOneDeviceChangeNothing()
    {
        QFETCH(QStringList, names);
        QFETCH(int, status);
        // Headset is unloaded once the order is set, so the order holds a device that is absent,
        // and its name must come from what was stored.
        arrange({QStringLiteral("Headset")}, QStringLiteral("desk dock"), QStringLiteral("desk"));
        const Run refused = sonalyn(QStringList{QStringLiteral("prefer")} + names);
        QCOMPARE(refused.code, status);
        QCOMPARE(sonalyn({QStringLiteral("prefer")}).out, QStringLiteral("Headset\n"));
        const Run json = sonalyn({QStringLiteral("prefer"), QStringLiteral("--json")});
        const QJsonArray array = QJsonDocument::fromJson(json.out.toUtf8()).array();
        QCOMPARE(array.size(), 1);
        QCOMPARE(array[0][QStringLiteral("present")].toBool(), false);
        QCOMPARE(array[0][QStringLiteral("systemName")].toString(), QStringLiteral("Headset"));
        QCOMPARE(sonalyn({QStringLiteral("prefer"), QStringLiteral("--clear")}).code, 0);
        QCOMPARE(sonalyn({QStringLiteral("prefer")}).out, QString());
    }
};

// The test shows no window of its own, so it needs no GUI application; the program under test runs
// as a separate process on the offscreen platform.
QTEST_GUILESS_MAIN(TstPreferredOrderLive)
#include "tst_PreferredOrderLive.moc"
