#include "core/logging/LogService.h"
#include "models/DeviceTwins.h"
#include "platform/SoundServerLoop.h"
#include "platform/SoundServerSource.h"
#include "support/PrivateSoundServer.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <qcoro/qcorotask.h>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

// "out|node|description" / "in|node|description" per device.
QStringList describe(const QList<SoundServerDevice> &devices)
{
    QStringList out;
    for (const SoundServerDevice &d : devices)
        out << (d.type == AudioDeviceType::output ? QStringLiteral("out|") : QStringLiteral("in|")) + d.nodeName +
                   QLatin1Char('|') + d.description;
    return out;
}

const QString Headphones = QStringLiteral("Kopfh\u00f6rer \"USB\" \U0001F3A7");

} // namespace

// Against a real PulseAudio server that each test starts in a private
// runtime folder.
class TstSoundServerSource : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> _home;
    std::unique_ptr<PrivateSoundServer> _server;
    LogService _log{[] { return QString(); }};

    void startServer()
    {
        const QString failure = _server->start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

private slots:
    void init()
    {
        _home = std::make_unique<TestHome>();
        _server = std::make_unique<PrivateSoundServer>();
    }
    void cleanup()
    {
        _server.reset();
        _home.reset();
    }

    void listsSinksThenSourcesWithoutMonitors()
    {
        startServer();
        QVERIFY(_server->loadSink(QStringLiteral("sonalyn_test_speakers"), Headphones) >= 0);
        QVERIFY(_server->loadSource(QStringLiteral("sonalyn_test_mic"), QStringLiteral("Desk Mic")) >= 0);
        QVERIFY(_server->loadSink(QStringLiteral("sonalyn_test_twin_a"), QStringLiteral("Twin")) >= 0);
        QVERIFY(_server->loadSink(QStringLiteral("sonalyn_test_twin_b"), QStringLiteral("Twin")) >= 0);

        SoundServerSource devices(_log);
        const Result<QList<SoundServerDevice>> listed = QCoro::waitFor(devices.list(10s));
        QVERIFY2(listed, qPrintable(listed ? QString() : listed.error()));
        QCOMPARE(describe(listed.value()), (QStringList{QStringLiteral("out|sonalyn_test_speakers|") + Headphones,
                                                        QStringLiteral("out|sonalyn_test_twin_a|Twin"),
                                                        QStringLiteral("out|sonalyn_test_twin_b|Twin"),
                                                        QStringLiteral("in|sonalyn_test_mic|Desk Mic")}));

        // Overlapping listings each get the whole answer.
        auto first = devices.list(10s);
        auto second = devices.list(10s);
        QCOMPARE(QCoro::waitFor(std::move(second)).value().size(), 4);
        QCOMPARE(QCoro::waitFor(std::move(first)).value().size(), 4);
    }

    void anEmptyServerListsNothing()
    {
        startServer();
        SoundServerSource devices(_log);
        const Result<QList<SoundServerDevice>> listed = QCoro::waitFor(devices.list(10s));
        QVERIFY(listed);
        QVERIFY(listed.value().isEmpty());
        // Reached, with nothing to report: no placeholder, and no failure.
        QCOMPARE(QCoro::waitFor(devices.listDevices(10s)).size(), 0);
        QVERIFY(!devices.unreachable());
    }

    // Two devices described alike are told apart by what the server says of
    // each: null sinks have no port or card, so by their node names.
    void twinsCarryWhatTellsThemApart()
    {
        startServer();
        QVERIFY(_server->loadSink(QStringLiteral("sonalyn_test_twin_a"), QStringLiteral("USB Audio Device")) >= 0);
        QVERIFY(_server->loadSink(QStringLiteral("sonalyn_test_twin_b"), QStringLiteral("USB Audio Device")) >= 0);
        QVERIFY(_server->loadSink(QStringLiteral("sonalyn_test_speakers"), QStringLiteral("Speakers")) >= 0);
        SoundServerSource devices(_log);
        const QList<AudioDevice> listed = QCoro::waitFor(devices.listDevices(10s));
        QStringList labels;
        const QHash<QString, QString> twins = DeviceTwins::details(listed);
        for (const AudioDevice &d : listed) {
            QCOMPARE(d.id(), AudioDevice::linuxIdFor(d.type(), d.systemDetails().node));
            labels << DeviceTwins::label(d, twins);
        }
        QCOMPARE(labels,
                 (QStringList{QStringLiteral("USB Audio Device (sonalyn_test_twin_a)"),
                              QStringLiteral("USB Audio Device (sonalyn_test_twin_b)"), QStringLiteral("Speakers")}));
    }

    // No server: a failure, and none was started by asking.
    void noServerFailsWithoutStartingOne()
    {
        SoundServerSource devices(_log);
        const Result<QList<SoundServerDevice>> listed = QCoro::waitFor(devices.list(10s));
        QVERIFY(!listed);
        QVERIFY(!listed.error().isEmpty());
        // As a device list: none, and why; no placeholder stands in.
        QCOMPARE(QCoro::waitFor(devices.listDevices(10s)).size(), 0);
        QVERIFY(devices.unreachable() && !devices.unreachable()->isEmpty());
        devices.watch();
        QTest::qWait(500);
        QVERIFY(!devices.isWatching());
        QVERIFY(!QFile::exists(_server->socketPath()));
        QVERIFY(!QFile::exists(_server->runtimeDir() + QStringLiteral("/pulse/pid")));
    }

    // Something that takes the connection and never answers.
    void aSilentServerRunsOutOfTime()
    {
        QDir().mkpath(_server->runtimeDir() + QStringLiteral("/pulse"));
        QLocalServer silent;
        QVERIFY(silent.listen(_server->socketPath()));
        SoundServerSource devices(_log);
        const Result<QList<SoundServerDevice>> listed = QCoro::waitFor(devices.list(300ms));
        QVERIFY(!listed);
        QCOMPARE(listed.error(), QStringLiteral("The sound server did not answer within 300 ms"));
    }

    void reportsSinksAndSourcesAddedAndRemoved()
    {
        startServer();
        SoundServerSource devices(_log);
        QSignalSpy changes(&devices, &SoundServerSource::devicesChanged);
        devices.watch();
        QTRY_VERIFY(devices.isWatching());

        const int sink = _server->loadSink(QStringLiteral("sonalyn_test_speakers"), QStringLiteral("Speakers"));
        QVERIFY(sink >= 0);
        QTRY_VERIFY(changes.count() >= 1);
        QTest::qWait(300); // the sink's monitor source comes in the same burst
        const qsizetype afterSink = changes.count();

        const int source = _server->loadSource(QStringLiteral("sonalyn_test_mic"), QStringLiteral("Mic"));
        QVERIFY(source >= 0);
        QTRY_COMPARE(changes.count(), afterSink + 1);

        // A volume change leaves the set of devices as it was: no signal.
        QProcess volume;
        volume.start(QStringLiteral("pactl"), {QStringLiteral("set-sink-volume"),
                                               QStringLiteral("sonalyn_test_speakers"), QStringLiteral("50%")});
        QVERIFY(volume.waitForFinished(10000) && volume.exitCode() == 0);
        QTest::qWait(300);
        QCOMPARE(changes.count(), afterSink + 1);

        QVERIFY(_server->unload(sink));
        QTRY_COMPARE(changes.count(), afterSink + 2);
    }

    // Watching resumes when called again after the server went and came back.
    void aServerThatComesBackIsWatchedAgain()
    {
        startServer();
        SoundServerSource devices(_log);
        QSignalSpy changes(&devices, &SoundServerSource::devicesChanged);
        devices.watch();
        QTRY_VERIFY(devices.isWatching());
        _server->stop();
        QTRY_VERIFY(!devices.isWatching());

        startServer();
        devices.watch();
        QTRY_VERIFY(devices.isWatching());
        QVERIFY(_server->loadSink(QStringLiteral("sonalyn_test_speakers"), QStringLiteral("Speakers")) >= 0);
        QTRY_VERIFY(changes.count() >= 1);
    }

    // A quick restart, and a listing asks to watch before the old
    // connection's loss has been handled: the loss still counts (the periodic
    // check comes back meanwhile), and the return is reported as a change.
    void aConnectionReplacedBeforeItsLossArrivedStillCounts()
    {
        startServer();
        SoundServerSource devices(_log);
        devices.watch();
        QTRY_VERIFY(devices.isWatching());
        QSignalSpy watching(&devices, &DeviceSource::watchingChanged);
        QSignalSpy changes(&devices, &SoundServerSource::devicesChanged);
        _server->stop(); // no events handled from here until the new watch
        startServer();
        devices.watch();
        QTRY_VERIFY(changes.count() >= 1);
        QVERIFY(devices.isWatching());
        QCOMPARE(watching.count(), 2);
        QCOMPARE(watching.at(0).at(0).toBool(), false);
        QCOMPARE(watching.at(1).at(0).toBool(), true);
    }

    // What changed before the first subscription (after the listing, while
    // the session sets up its devices) no event will tell: subscribing says
    // the defaults may have moved, and the list looks again.
    void theFirstSubscriptionCatchesUp()
    {
        startServer();
        SoundServerSource devices(_log);
        QSignalSpy changed(&devices, &DeviceSource::defaultsChanged);
        devices.watch();
        QTRY_VERIFY(devices.isWatching());
        QTRY_VERIFY(changed.count() >= 1);
    }

    // The server's defaults are marked; a default set elsewhere is reported at
    // once, and one set here lands on the server.
    void followsAndSetsTheDefaults()
    {
        startServer();
        QVERIFY(_server->loadSink(QStringLiteral("sonalyn_test_speakers"), QStringLiteral("Speakers")) >= 0);
        QVERIFY(_server->loadSink(QStringLiteral("sonalyn_test_headset"), QStringLiteral("Headset")) >= 0);
        QVERIFY(_server->loadSource(QStringLiteral("sonalyn_test_mic"), QStringLiteral("Mic")) >= 0);
        QVERIFY(_server->loadSource(QStringLiteral("sonalyn_test_line"), QStringLiteral("Line")) >= 0);
        QVERIFY(_server->setDefaultSink(QStringLiteral("sonalyn_test_speakers")));
        QVERIFY(_server->setDefaultSource(QStringLiteral("sonalyn_test_mic")));
        SoundServerSource devices(_log);
        QVERIFY(devices.capabilities().defaults);
        auto defaults = [&devices] {
            QStringList marked;
            for (const AudioDevice &d : QCoro::waitFor(devices.listDevices(10s)))
                if (d.isDefault())
                    marked << d.systemName();
            return marked;
        };
        QCOMPARE(defaults(), (QStringList{QStringLiteral("Speakers"), QStringLiteral("Mic")}));
        QTRY_VERIFY(devices.isWatching());

        QSignalSpy changed(&devices, &DeviceSource::defaultsChanged);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(_server->setDefaultSink(QStringLiteral("sonalyn_test_headset")));
        QTRY_VERIFY(changed.count() >= 1);
        QVERIFY(timer.elapsed() < 1000);
        QCOMPARE(defaults(), (QStringList{QStringLiteral("Headset"), QStringLiteral("Mic")}));

        const QString line = AudioDevice::linuxIdFor(AudioDeviceType::input, QStringLiteral("sonalyn_test_line"));
        QVERIFY(QCoro::waitFor(devices.makeDefault(line)));
        QCOMPARE(_server->defaultSource(), QStringLiteral("sonalyn_test_line"));
        QCOMPARE(_server->defaultSink(), QStringLiteral("sonalyn_test_headset"));
        // An id the server does not list: a reason, and nothing changes.
        const Result<> unknown = QCoro::waitFor(devices.makeDefault(QStringLiteral("linux-out-1")));
        QVERIFY(!unknown && !unknown.error().isEmpty());
        QCOMPARE(_server->defaultSink(), QStringLiteral("sonalyn_test_headset"));
    }

    // What a person reads of this source with the built-in German installed:
    // a refusal in a message bar, and the About page's lines on it.
    void readsInTheUsersLanguage_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("german");
        QTest::newRow("a default the server does not list")
            << QStringLiteral("default of an unknown id")
            << QStringLiteral("Der Soundserver führt dieses Gerät nicht mehr");
        QTest::newRow("a test sound on an input")
            << QStringLiteral("test sound on an input") << QStringLiteral("Dieses Gerät ist kein Ausgabegerät");
        QTest::newRow("where the devices come from")
            << QStringLiteral("facts") << QStringLiteral("Listet die Audiogeräte des Soundservers auf (PulseAudio");
    }
    void readsInTheUsersLanguage()
    {
        QFETCH(QString, asked);
        QFETCH(QString, german);
        startServer();
        QVERIFY(_server->loadSink(QStringLiteral("sonalyn_test_speakers"), QStringLiteral("Speakers")) >= 0);
        QVERIFY(_server->loadSource(QStringLiteral("sonalyn_test_mic"), QStringLiteral("Mic")) >= 0);
        SoundServerSource devices(_log);
        QCOMPARE(QCoro::waitFor(devices.listDevices(10s)).size(), 2);
        QTranslator translation;
        QVERIFY(translation.load(QStringLiteral(":/i18n/sonalyn_de.qm")));
        QCoreApplication::installTranslator(&translation);
        QString said;
        if (asked == QLatin1String("facts")) {
            said = devices.facts().origin;
        } else {
            const Result<> refused = asked == QLatin1String("default of an unknown id")
                                         ? QCoro::waitFor(devices.makeDefault(QStringLiteral("linux-out-1")))
                                         : QCoro::waitFor(devices.playTestSound(AudioDevice::linuxIdFor(
                                               AudioDeviceType::input, QStringLiteral("sonalyn_test_mic"))));
            said = refused ? QString() : refused.error();
        }
        QCoreApplication::removeTranslator(&translation);
        QVERIFY2(said.startsWith(german), qPrintable(said));
    }

    // The test sound reaches the chosen sink only, whatever the default; a
    // second press starts it over instead of adding a second sound.
    void theTestSoundPlaysOnTheChosenOutputOnly()
    {
        startServer();
        QVERIFY(_server->loadSink(QStringLiteral("sonalyn_test_speakers"), QStringLiteral("Speakers")) >= 0);
        QVERIFY(_server->loadSink(QStringLiteral("sonalyn_test_headset"), QStringLiteral("Headset")) >= 0);
        QVERIFY(_server->setDefaultSink(QStringLiteral("sonalyn_test_speakers")));
        SoundServerSource devices(_log);
        QCOMPARE(QCoro::waitFor(devices.listDevices(10s)).size(), 2);
        PrivateSoundServer::Recording chosen(*_server, QStringLiteral("sonalyn_test_headset.monitor"));
        PrivateSoundServer::Recording other(*_server, QStringLiteral("sonalyn_test_speakers.monitor"));
        QTest::qWait(300);
        const QString headset =
            AudioDevice::linuxIdFor(AudioDeviceType::output, QStringLiteral("sonalyn_test_headset"));
        auto first = devices.playTestSound(headset);
        QTest::qWait(100);
        QCOMPARE(_server->playbackStreams(), 1);
        const Result<> second = QCoro::waitFor(devices.playTestSound(headset));
        QVERIFY2(second, qPrintable(second ? QString() : second.error()));
        QVERIFY(QCoro::waitFor(std::move(first))); // replaced counts as played
        QTest::qWait(300);
        QVERIFY2(chosen.peak() > 0.1, qPrintable(QString::number(chosen.peak())));
        QVERIFY2(chosen.peak() < 0.5, "not at a moderate level");
        QVERIFY2(other.peak() < 0.01, qPrintable(QString::number(other.peak())));
        QTRY_COMPARE(_server->playbackStreams(), 0); // nothing held once it has played
        // An input is no place for it.
        const QString monitor = AudioDevice::linuxIdFor(AudioDeviceType::input, QStringLiteral("sonalyn_test_mic"));
        QVERIFY(!QCoro::waitFor(devices.playTestSound(monitor)));
    }

    // The meter reads the input's peak: high with a tone, near zero in
    // silence; its capture stream exists only while the meter does.
    void theMeterReadsTheInputWhileItLives()
    {
        startServer();
        QVERIFY(_server->loadSineSource(QStringLiteral("sonalyn_test_tone")) >= 0);
        QVERIFY(_server->loadSource(QStringLiteral("sonalyn_test_silence"), QStringLiteral("Silence")) >= 0);
        SoundServerSource devices(_log);
        QVERIFY(QCoro::waitFor(devices.listDevices(10s)).size() >= 2);
        const int others = _server->captureStreams(); // the server's own, if any
        const auto meterOf = [&devices](const char *node) {
            return devices.startLevelMeter(AudioDevice::linuxIdFor(AudioDeviceType::input, QLatin1String(node)));
        };
        {
            auto tone = meterOf("sonalyn_test_tone");
            auto silence = meterOf("sonalyn_test_silence");
            QVERIFY(tone && silence);
            QSignalSpy updates(tone.value().get(), &LevelMeter::levelChanged);
            QTRY_VERIFY(tone.value()->level() > 0.05);
            QElapsedTimer timer;
            timer.start();
            updates.clear();
            QTest::qWait(1000);
            QVERIFY2(updates.count() >= 20 * timer.elapsed() / 1000 - 3, qPrintable(QString::number(updates.count())));
            QVERIFY(silence.value()->level() < 0.01);
            QCOMPARE(_server->captureStreams(), others + 2);
        }
        QTRY_COMPARE(_server->captureStreams(), others);
        // An output has no level to read.
        QVERIFY(!devices.startLevelMeter(
            AudioDevice::linuxIdFor(AudioDeviceType::output, QStringLiteral("sonalyn_test_tone"))));
    }

    // The server going away while a meter runs or a sound plays: each ends
    // with a reason, nothing crashes.
    void theServerGoingAwayEndsMetersAndSounds()
    {
        startServer();
        QVERIFY(_server->loadSineSource(QStringLiteral("sonalyn_test_tone")) >= 0);
        QVERIFY(_server->loadSink(QStringLiteral("sonalyn_test_speakers"), QStringLiteral("Speakers")) >= 0);
        SoundServerSource devices(_log);
        QVERIFY(QCoro::waitFor(devices.listDevices(10s)).size() >= 2);
        auto meter = devices.startLevelMeter(
            AudioDevice::linuxIdFor(AudioDeviceType::input, QStringLiteral("sonalyn_test_tone")));
        QVERIFY(meter);
        QSignalSpy failed(meter.value().get(), &LevelMeter::failed);
        QTRY_VERIFY(meter.value()->level() > 0.05);
        auto sound = devices.playTestSound(
            AudioDevice::linuxIdFor(AudioDeviceType::output, QStringLiteral("sonalyn_test_speakers")));
        _server->stop();
        QTRY_COMPARE(failed.count(), 1);
        QVERIFY(!failed.first().first().toString().isEmpty());
        const Result<> played = QCoro::waitFor(std::move(sound));
        QVERIFY(!played && !played.error().isEmpty());
        // And the list is empty, saying why: no placeholder stands in.
        const QList<AudioDevice> fallback = QCoro::waitFor(devices.listDevices(2s));
        QCOMPARE(fallback.size(), 0);
        QVERIFY(devices.unreachable() && !devices.unreachable()->isEmpty());
        // bench/server_leaves.sh counts the runs that met libpulse's wedge.
        const QList<LogEntry> entries = _log.entries();
        if (std::any_of(entries.begin(), entries.end(),
                        [](const LogEntry &e) { return e.message().contains(QLatin1String("stopped answering")); }))
            qInfo("the sound server client stopped answering and was started again");
    }

    // libpulse can keep its loop's lock for good (a server leaving just as a
    // connection switches to the shared ring buffer). Whatever needs the
    // loop then, this thread waits a bounded time, the loop is given up on
    // with one line in the log, the call is done on a fresh loop that lists
    // and listens again, and a meter on the old one ends with a reason. A
    // wedge met by nobody (the watch gone deaf) is found by the probe.
    void aWedgedLoopIsGivenUpAndTheDevicesComeBack_data()
    {
        QTest::addColumn<bool>("askSomething");
        QTest::newRow("met by a call") << true;
        QTest::newRow("found by the probe") << false;
    }
    void aWedgedLoopIsGivenUpAndTheDevicesComeBack()
    {
        QFETCH(bool, askSomething);
        startServer();
        QVERIFY(_server->loadSink(QStringLiteral("sonalyn_test_speakers"), QStringLiteral("Speakers")) >= 0);
        QVERIFY(_server->loadSineSource(QStringLiteral("sonalyn_test_tone")) >= 0);
        const QString speakers =
            AudioDevice::linuxIdFor(AudioDeviceType::output, QStringLiteral("sonalyn_test_speakers"));
        LogService log{[] { return QString(); }};
        SoundServerSource devices(log);
        QVERIFY(QCoro::waitFor(devices.listDevices(10s)).size() >= 2);
        QTRY_VERIFY(devices.isWatching());
        auto meter = devices.startLevelMeter(
            AudioDevice::linuxIdFor(AudioDeviceType::input, QStringLiteral("sonalyn_test_tone")));
        QVERIFY(meter);
        QSignalSpy meterFailed(meter.value().get(), &LevelMeter::failed);
        QSignalSpy changes(&devices, &DeviceSource::devicesChanged);
        QSignalSpy watching(&devices, &DeviceSource::watchingChanged);

        QCOMPARE(SoundServerLoop::wedgeForTests(), 1);
        // This thread keeps turning: a timer's ticks come throughout.
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(20);
        if (askSomething) {
            // Done on a fresh loop, the caller none the wiser.
            const Result<> played = QCoro::waitFor(devices.playTestSound(speakers));
            QVERIFY2(played, qPrintable(played ? QString() : played.error()));
            QVERIFY(QCoro::waitFor(devices.makeDefault(speakers)));
        }
        QTRY_VERIFY_WITH_TIMEOUT(meterFailed.count() == 1, 3 * int(SoundServerSource::ProbeInterval.count()));
        QVERIFY(ticks > 0);
        QTRY_VERIFY(changes.count() >= 1);
        QTRY_VERIFY(devices.isWatching());
        QCOMPARE(watching.first().first().toBool(), false);
        const QList<AudioDevice> back = QCoro::waitFor(devices.listDevices(10s));
        QVERIFY(std::any_of(back.begin(), back.end(), [&](const AudioDevice &d) { return d.id() == speakers; }));
        QVERIFY(QCoro::waitFor(devices.makeDefault(speakers)));
        QCOMPARE(_server->defaultSink(), QStringLiteral("sonalyn_test_speakers"));
        const QList<LogEntry> entries = log.entries();
        QCOMPARE(
            std::count_if(entries.begin(), entries.end(),
                          [](const LogEntry &e) { return e.message().contains(QLatin1String("stopped answering")); }),
            1);
    }

    // Destroyed with a listing under way: the caller gets a failure, nothing crashes.
    void destroyedWhileListing()
    {
        QDir().mkpath(_server->runtimeDir() + QStringLiteral("/pulse"));
        QLocalServer silent;
        QVERIFY(silent.listen(_server->socketPath()));
        auto devices = std::make_unique<SoundServerSource>(_log);
        devices->watch();
        auto listing = devices->list(5s);
        QTest::qWait(100);
        devices.reset();
        const Result<QList<SoundServerDevice>> listed = QCoro::waitFor(std::move(listing));
        QVERIFY(!listed);
        QCOMPARE(listed.error(), QStringLiteral("Stopped"));
    }
};

QTEST_GUILESS_MAIN(TstSoundServerSource)
#include "tst_SoundServerSource.moc"
