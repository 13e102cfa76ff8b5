#include "core/logging/LogService.h"
#include "platform/SoundServerSource.h"
#include "support/PrivateSoundServer.h"

#include <QLocalServer>
#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorotask.h>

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
    }

    // No server: a failure, and none was started by asking.
    void noServerFailsWithoutStartingOne()
    {
        SoundServerSource devices(_log);
        const Result<QList<SoundServerDevice>> listed = QCoro::waitFor(devices.list(10s));
        QVERIFY(!listed);
        QVERIFY(!listed.error().isEmpty());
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
