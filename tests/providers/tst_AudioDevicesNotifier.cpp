#include "core/logging/LogService.h"
#include "core/storage/StorageService.h"
#include "platform/DeviceSource.h"
#include "platform/UserDirs.h"
#include "providers/AudioDevicesNotifier.h"
#include "providers/DeviceMemory.h"
#include "support/StandInProfiler.h"

#ifdef Q_OS_LINUX
#include "support/PrivateSoundServer.h"
#endif

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <functional>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Keeps the log's order and drops other sources. With the default source, the enumeration's own
// lines, logged as AudioDeviceService, do not count, so a size of 1 after makeHolder() means just
// the "Loaded" line.
QStringList messages(const LogService &log, const QString &source = QStringLiteral("AudioDevicesNotifier"))
{
    QStringList out;
    for (const LogEntry &e : log.entries())
        if (e.source() == source)
            out << e.message();
    return out;
}

// Text for failure messages. With 30 entries mid(18) leaves the last 12; with 5 the start is
// clamped from -7 to 0 and all of them are kept.
QString lastLines(const LogService &log)
{
    QStringList out;
    for (const LogEntry &e : log.entries())
        out << e.source() + QStringLiteral(": ") + e.message();
    return out.mid(std::max<qsizetype>(0, out.size() - 12)).join(QStringLiteral(" | "));
}

// Names as a user would see them, in list order: the custom name where one is set, otherwise the
// system's. Comparing with this checks names, order and count in one go.
QStringList shown(const AudioDevicesNotifier &holder)
{
    QStringList out;
    for (const AudioDevice &d : holder.state()->devices())
        out << d.displayName();
    return out;
}

} // namespace

// A real store in a fresh HOME, a real log, and the enumeration run against
// a stand-in system_profiler.
class TstAudioDevicesNotifier : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> _home;
    // These are declared in the order init() builds them, so plain destruction would run in the
    // same order as cleanup().
    std::unique_ptr<StandInProfiler> _profiler;
    std::unique_ptr<LogService> _log;
    std::unique_ptr<StorageService> _storage;
    std::unique_ptr<DeviceMemory> _memory;
    std::unique_ptr<DeviceSource> _source;

    // Waits in a running event loop until the first refresh has ended, in data or in error. The
    // default period of an hour keeps the timer out of a test, so a check happens there when the
    // test asks for it. A timeout gives just a warning: the caller still gets the holder, and its
    // own comparisons then fail.
    std::unique_ptr<AudioDevicesNotifier> makeHolder(std::chrono::milliseconds period = 1h)
    {
        auto holder = std::make_unique<AudioDevicesNotifier>(*_source, *_memory, *_log, period);
        holder->start();
        if (!QTest::qWaitFor([&holder] { return !holder->state()->isLoading(); }, 10000))
            qWarning("the first refresh did not end");
        return holder;
    }

    // Ids come from the kind and the system name, so a test can address a device without looking
    // it up. This fits outputs listed by system_profiler; sinks of the sound server need
    // linuxIdFor() with their node name.
    QString idOf(const QString &name) { return AudioDevice::idFor(AudioDeviceType::output, name); }

#ifdef Q_OS_LINUX
    // Starts `server` with one sink, "Speakers", and a holder listing it
    // through the sound server (no system_profiler), once subscribed to the
    // server's reports. Empty, or what failed.
    QString holderOnSoundServer(PrivateSoundServer &server, std::chrono::milliseconds period,
                                std::unique_ptr<AudioDevicesNotifier> &holder)
    {
        _profiler.reset();
        if (QString failure = server.start(); !failure.isEmpty())
            return failure;
        // A negative number from loadSink() means failure; otherwise it is the handle that
        // unload() takes.
        if (server.loadSink(QStringLiteral("sonalyn_test_speakers"), QStringLiteral("Speakers")) < 0)
            return QStringLiteral("the sink could not be made");
        _source = DeviceSource::forThisSystem(*_log);
        holder = makeHolder(period);
        if (shown(*holder) != QStringList{QStringLiteral("Speakers")})
            return QStringLiteral("listed: ") + shown(*holder).join(u',');
        // The first listing can be complete before the subscription is. A sink added in between
        // could go unreported, and with a long period nothing else would bring it into the list.
        if (!QTest::qWaitFor([this] { return _source->isWatchingForChanges(); }, 5000))
            return QStringLiteral("no subscription to the server's reports");
        return {};
    }
#endif

private slots:
    void init()
    {
        _home = std::make_unique<TestHome>();
        _profiler = std::make_unique<StandInProfiler>();
        _profiler->setReport(StandInProfiler::outputs({QStringLiteral("Speakers"), QStringLiteral("Headphones")}));
        _log = std::make_unique<LogService>([] { return QString(); });
        _storage = std::make_unique<StorageService>(&UserDirs::documentsDir);
        // waitFor() runs the event loop until the task is done. If the store does not open, the
        // failure here makes Qt Test skip the test body.
        QVERIFY(QCoro::waitFor(_storage->init()));
        _memory = std::make_unique<DeviceMemory>(*_storage, *_log);
        _source = DeviceSource::forThisSystem(*_log);
    }
    // Takes things down in the reverse order of init(): the source and the memory refer to the
    // log, and the memory to the store, so the users go before what they use. It also runs after a
    // failed test.
    void cleanup()
    {
        _source.reset();
        _memory.reset();
        _storage.reset();
        _log.reset();
        _profiler.reset();
        _home.reset();
    }

    // One stored name belongs to a listed device and one to an id that the report lacks. Loading
    // must apply the first and leave the second alone.
    void firstRefreshLaysStoredNamesOver()
    {
        // Written straight to the store, past the trimming that renameDevice() does, so the spaces
        // must come back unchanged in the list.
        QVERIFY(QCoro::waitFor(_storage->setCustomName(idOf(QStringLiteral("Headphones")), QStringLiteral(" Cans "))));
        QVERIFY(QCoro::waitFor(_storage->setCustomName(QStringLiteral("macos-out-gone"), QStringLiteral("Old"))));
        AudioDevicesNotifier holder(*_source, *_memory, *_log, 1h);
        // A holder counts as loading from its construction on, before start() has been called.
        QVERIFY(holder.state()->isLoading());
        // Gives work that the constructor might have queued time to run and to show up in the log.
        QTest::qWait(50);
        QVERIFY(messages(*_log, QStringLiteral("AudioDeviceService")).isEmpty()); // made, not started
        holder.start();
        QTRY_VERIFY(holder.state()->isData());
        QCOMPARE(shown(holder), (QStringList{QStringLiteral("Speakers"), QStringLiteral(" Cans ")}));
        // The count is of listed devices: the name stored for the absent id does not make it 3.
        QCOMPARE(messages(*_log), QStringList{QStringLiteral("Loaded 2 devices")});
        // Loading does not prune the store, so a device that is away keeps its name for its
        // return.
        QVERIFY(_storage->getAllCustomNames().value().contains(QStringLiteral("macos-out-gone")));
    }

    // A name of spaces and tabs trims to nothing. The call still succeeds, but it must not reach
    // the store, the log or the state.
    void aBlankRenameDoesNothingAtAll()
    {
        auto holder = makeHolder();
        QSignalSpy changes(holder.get(), &StateNotifier::stateChanged);
        // The file's size before the call serves as evidence of a write: a stored name would be
        // expected to change it.
        const qint64 size = QFileInfo(_home->storeDir() + QStringLiteral("/devicenames.dolm")).size();
        QVERIFY(QCoro::waitFor(_memory->renameDevice(idOf(QStringLiteral("Speakers")), QStringLiteral(" \t "))));
        QCOMPARE(changes.count(), 0);
        // The one line is the "Loaded 2 devices" of the first refresh.
        QCOMPARE(messages(*_log).size(), 1);
        QCOMPARE(QFileInfo(_home->storeDir() + QStringLiteral("/devicenames.dolm")).size(), size);
    }

    // Follows one rename through its effects: the stored value, the log line, and a new state in
    // which just that device differs. Outer blanks and the newline go, while the space inside
    // "Desk speakers" stays.
    void aRenameIsTrimmedStoredLoggedAndShown()
    {
        auto holder = makeHolder();
        const QString id = idOf(QStringLiteral("Speakers"));
        // Held for comparison: the rename must put another state in place of this one, or
        // listeners that compare states would see no change.
        const auto before = holder->state();
        QVERIFY(QCoro::waitFor(_memory->renameDevice(id, QStringLiteral("  Desk speakers \n"))));
        QCOMPARE(*_storage->getAllCustomNames().value().find(id), QStringLiteral("Desk speakers"));
        QCOMPARE(messages(*_log).last(), QStringLiteral("Renamed ") + id + QStringLiteral(" to \"Desk speakers\""));
        QVERIFY(holder->state() != before);
        const AudioDevice &device = holder->state()->devices().first();
        QVERIFY(device.isRenamed());
        QCOMPARE(device.customName(), std::optional<QString>(QStringLiteral("Desk speakers")));
        // The system name must survive the rename, since the id is derived from it and clearing
        // the name falls back to it.
        QCOMPARE(device.systemName(), QStringLiteral("Speakers"));
        QCOMPARE(device.type(), AudioDeviceType::output);
        QVERIFY(!device.isDefault());
        QCOMPARE(device.detectionMethod(), QStringLiteral("system_profiler"));
        QVERIFY(!holder->state()->devices().last().isRenamed());
    }

    // With no list loaded there is nothing to lay a new name over, so a rename in the error state
    // is stored and logged but shows up with the next refresh.
    void aRenameWhileInErrorStoresButLeavesTheState()
    {
        // Declared before the memory and the holder that refer to it, so it outlives them. Until
        // init() is called on it, reading names fails, which drives the holder into its error
        // state.
        StorageService unopened{&UserDirs::documentsDir};
        DeviceMemory memory(unopened, *_log);
        AudioDevicesNotifier holder(*_source, memory, *_log, 1h);
        holder.start();
        QTRY_VERIFY(holder.state()->isError());
        QCOMPARE(holder.state()->error(), QStringLiteral("The store is not open"));
        QCOMPARE(messages(*_log), QStringList{QStringLiteral("Failed to load devices")});
        QCOMPARE(_log->entries().last().detail(), std::optional<QString>(QStringLiteral("The store is not open")));

        _storage.reset(); // frees the store's lock for the holder's own store
        QVERIFY(QCoro::waitFor(unopened.init()));
        // Taken after the store has opened, to show that neither the opening nor the rename below
        // replaces the error.
        const auto errorState = holder.state();
        const QString id = idOf(QStringLiteral("Speakers"));
        QVERIFY(QCoro::waitFor(memory.renameDevice(id, QStringLiteral("Desk"))));
        QCOMPARE(holder.state(), errorState);
        QVERIFY(messages(*_log).last().startsWith(QStringLiteral("Renamed ")));
        // An explicit refresh is what leaves the error state: it lists again, reads the now open
        // store and finds the name "Desk".
        QCoro::waitFor(holder.refresh());
        QCOMPARE(shown(holder).first(), QStringLiteral("Desk"));
    }

    // The state and the log must follow a successful write, not precede it. Otherwise the list
    // would show a name that is lost at the next start.
    void aFailedWriteChangesNothing()
    {
        auto holder = makeHolder();
        const auto before = holder->state();
        // A name too long for the store's key limit can't be written: use an id that long.
        const Result<> r =
            QCoro::waitFor(_memory->renameDevice(QString(300, QLatin1Char('x')), QStringLiteral("Name")));
        // The failure comes back as a false Result, not as an exception.
        QVERIFY(!r);
        QCOMPARE(holder->state(), before);
        QCOMPARE(messages(*_log).size(), 1);
    }

    // Clearing removes the stored entry, and the list returns to the system name without a refresh
    // being asked for.
    void clearing()
    {
        auto holder = makeHolder();
        const QString id = idOf(QStringLiteral("Headphones"));
        QVERIFY(QCoro::waitFor(_memory->renameDevice(id, QStringLiteral("Cans"))));
        QVERIFY(QCoro::waitFor(_memory->clearName(id)));
        QVERIFY(!_storage->getAllCustomNames().value().contains(id));
        QCOMPARE(messages(*_log).last(), QStringLiteral("Cleared custom name for ") + id);
        QCOMPARE(shown(*holder), (QStringList{QStringLiteral("Speakers"), QStringLiteral("Headphones")}));
        // The custom name must be absent, not present and empty, or the device would still count
        // as having one.
        QVERIFY(!holder->state()->devices().last().customName().has_value());

        // Clearing a device that has no name still logs and assigns a new list.
        QSignalSpy changes(holder.get(), &StateNotifier::stateChanged);
        // The spy is made after the earlier rename and clear, so the count of 1 belongs to this
        // call alone.
        QVERIFY(QCoro::waitFor(_memory->clearName(idOf(QStringLiteral("Speakers")))));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(messages(*_log).last(), QStringLiteral("Cleared custom name for ") + idOf(QStringLiteral("Speakers")));
    }

    // The list follows the device memory, whoever changed it: an import shows
    // its names without anyone asking the list to refresh.
    void anImportThroughTheMemoryShowsInTheList()
    {
        auto holder = makeHolder();
        // One entry with an id and a name and nothing further. Its id matches a listed device, so
        // the import has something visible to change.
        NamesTransfer::File file{{{idOf(QStringLiteral("Speakers")), QStringLiteral("Desk"), std::nullopt}}};
        // Importing takes two steps: planImport() works out what the file would do, and
        // importNames() carries out that plan. The plan must be checked before its value is read.
        const Result<NamesTransfer::Plan> plan = _memory->planImport(std::move(file));
        QVERIFY(plan);
        QVERIFY(QCoro::waitFor(_memory->importNames(plan.value(), {})));
        // Waits instead of comparing at once, since the list may catch up after the import's own
        // task has ended.
        QTRY_COMPARE(shown(*holder), (QStringList{QStringLiteral("Desk"), QStringLiteral("Headphones")}));
    }

    // A device hidden just as it left (its card clicked before the list
    // redrew), or named by a build that remembered nothing more, has only its
    // id here: it keeps the kind its id was made with, in the list and in an
    // export that reads back.
    void hidingADeviceKnownOnlyByItsIdKeepsItsKind_data()
    {
        // A stored name decides whether the device appears among those that are away, so both
        // cases run through the same steps.
        QTest::addColumn<bool>("named");
        QTest::newRow("named") << true;
        QTest::newRow("not named") << false;
    }
    void hidingADeviceKnownOnlyByItsIdKeepsItsKind()
    {
        QFETCH(bool, named);
        const QString mic = AudioDevice::idFor(AudioDeviceType::input, QStringLiteral("USB Mic"));
        if (named)
            QVERIFY(QCoro::waitFor(_storage->setCustomName(mic, QStringLiteral("Desk mic"))));
        auto holder = makeHolder();
        QVERIFY(QCoro::waitFor(_memory->setHidden(mic, true)));
        // Being hidden is looked up by id, so it holds for a device that is in no list.
        QVERIFY(holder->state()->isHidden(mic));
        if (named) {
            QCOMPARE(holder->state()->away().size(), 1);
            QCOMPARE(holder->state()->away()[0].type, AudioDeviceType::input);
        }
        const Result<QByteArray> exported = _memory->exportNames();
        QVERIFY(exported);
        // Indexing JSON that lacks the key or entry gives an undefined value and then an empty
        // string, so a wrong export fails the comparison instead of crashing.
        QCOMPARE(QJsonDocument::fromJson(exported.value())[u"devices"_s][0][u"type"_s].toString(), u"input"_s);
        const Result<NamesTransfer::File> file = NamesTransfer::parseImport(exported.value());
        // The conditional asks for the error only when parsing failed, because a successful result
        // has none to give.
        QVERIFY2(file, qPrintable(file ? QString() : file.error()));
        QCOMPARE(file.value().devices.size(), 1);
        // Completes the round trip: the flag set by setHidden() was exported and has been read
        // back.
        QVERIFY(file.value().devices[0].facts->hidden);
    }

    // Two outputs with the same system name get the same id. Names are kept by id, so one rename
    // changes both records and one clear restores both.
    void devicesSharingAnIdShareTheName()
    {
        // Must come before makeHolder(), whose first refresh reads the report.
        _profiler->setReport(StandInProfiler::outputs({QStringLiteral("Twin"), QStringLiteral("Twin")}));
        auto holder = makeHolder();
        QVERIFY(QCoro::waitFor(_memory->renameDevice(idOf(QStringLiteral("Twin")), QStringLiteral("Pair"))));
        QCOMPARE(shown(*holder), (QStringList{QStringLiteral("Pair"), QStringLiteral("Pair")}));
        QVERIFY(QCoro::waitFor(_memory->clearName(idOf(QStringLiteral("Twin")))));
        QCOMPARE(shown(*holder), (QStringList{QStringLiteral("Twin"), QStringLiteral("Twin")}));
    }

    // Each row: the report before, the report at the tick, whether a change is seen.
    void theListenerComparesIdSets_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("logged");
        const QString a = QStringLiteral("A"), b = QStringLiteral("B"), c = QStringLiteral("C");
        // An empty last column means that no change is expected. Here the order is reversed, but
        // {A, B} and {B, A} are the same set.
        QTest::newRow("unchanged") << QStringList{a, b} << QStringList{b, a} << QString();
        QTest::newRow("added") << QStringList{a, b} << QStringList{a, b, c} << QStringLiteral("(was 2, now 3)");
        QTest::newRow("removed") << QStringList{a, b} << QStringList{a} << QStringLiteral("(was 2, now 1)");
        // A comparison of counts alone would miss this row: 2 before and 2 after, with C in the
        // place of B.
        QTest::newRow("swapped, same count")
            << QStringList{a, b} << QStringList{a, c} << QStringLiteral("(was 2, now 2)");
        // The second B repeats an id, so the set stays {A, B} although the report has three
        // entries.
        QTest::newRow("same name twice") << QStringList{a, b} << QStringList{a, b, b} << QString();
        // An empty list stands for a report without devices, which yields the two placeholders: 2
        // again, but with other ids.
        QTest::newRow("fell back to placeholders")
            << QStringList{a, b} << QStringList{} << QStringLiteral("(was 2, now 2)");
    }
    // Calls the check directly, once to record and once to compare. A difference must lead to a
    // refresh, and the same set to nothing at all.
    void theListenerComparesIdSets()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QString, logged);
        _profiler->setReport(StandInProfiler::outputs(before));
        auto holder = makeHolder();

        // The first completed check only records what it saw.
        QCoro::waitFor(holder->_checkForDeviceChanges());
        // Names in "before" are distinct in each row, so the number of ids equals the number of
        // names.
        QCOMPARE(holder->lastDeviceIds().size(), before.size());
        QCOMPARE(messages(*_log).size(), 1);

        // "{}" is valid JSON with no device section, which makes the listing fall back to the
        // placeholders.
        _profiler->setReport(after.isEmpty() ? QByteArray("{}") : StandInProfiler::outputs(after));
        // Created after the recording check, so only signals caused by the second one are counted.
        QSignalSpy changes(holder.get(), &StateNotifier::stateChanged);
        QCoro::waitFor(holder->_checkForDeviceChanges());
        if (logged.isEmpty()) {
            QCOMPARE(messages(*_log).size(), 1);
            QCOMPARE(changes.count(), 0);
            return;
        }
        // mid(1) skips the line of the first refresh. For the "removed" row this leaves "Device
        // change detected (was 2, now 1)" and then "Loaded 1 devices".
        QCOMPARE(messages(*_log).mid(1),
                 (QStringList{QStringLiteral("Device change detected ") + logged,
                              QStringLiteral("Loaded %1 devices").arg(after.isEmpty() ? 2 : after.size())}));
        QCOMPARE(changes.count(), 2); // loading, then the new list
        if (after.isEmpty())
            QCOMPARE(holder->state()->devices().first().id(), QStringLiteral("stub-output-default"));
        else
            QCOMPARE(shown(*holder), after);
    }

    // A refresh that fell back to the placeholders while the system failed is
    // put right by the first check that sees the devices again, though they
    // are the ones that check's predecessor saw.
    void aListThatFellBackComesBackWithTheDevices()
    {
        auto holder = makeHolder();
        QCoro::waitFor(holder->_checkForDeviceChanges()); // records Speakers and Headphones
        // From here the listing fails, so the refresh replaces the real devices with placeholders
        // without a check having taken place.
        _profiler->setExitCode(1);
        QCoro::waitFor(holder->refresh());
        QCOMPARE(holder->state()->devices().first().id(), QStringLiteral("stub-output-default"));

        _profiler->setExitCode(0);
        // The report is the one the first check saw. A comparison with that check alone would find
        // nothing new and leave the placeholders up.
        QCoro::waitFor(holder->_checkForDeviceChanges());
        QVERIFY(messages(*_log).contains(QStringLiteral("Device change detected (was 2, now 2)")));
        QCOMPARE(shown(*holder), (QStringList{QStringLiteral("Speakers"), QStringLiteral("Headphones")}));
    }

    // The first check has nothing to compare with, so it records three ids while the list keeps
    // the two devices from its own refresh.
    void aDeviceAddedBeforeTheFirstTickIsOnlyRecorded()
    {
        auto holder = makeHolder();
        _profiler->setReport(StandInProfiler::outputs(
            {QStringLiteral("Speakers"), QStringLiteral("Headphones"), QStringLiteral("New")}));
        QCoro::waitFor(holder->_checkForDeviceChanges());
        QCOMPARE(shown(*holder).size(), 2);
        QCOMPARE(holder->lastDeviceIds().size(), 3);
    }

    // The timer drives the checks, and dispose stops it.
    void theTimerRunsTheChecks()
    {
        auto holder = makeHolder(100ms);
        // The first tick must have recorded both devices before the report changes. If it came
        // later, it would merely record the single device and log no change.
        QTRY_COMPARE(holder->lastDeviceIds().size(), 2);
        _profiler->setReport(StandInProfiler::outputs({QStringLiteral("Speakers")}));
        QTRY_VERIFY(messages(*_log).contains(QStringLiteral("Device change detected (was 2, now 1)")));
        QTRY_COMPARE(shown(*holder), QStringList{QStringLiteral("Speakers")});
        holder->dispose();
        QTest::qWait(300); // let a tick that was already under way end
        // Counts lines of every source, since a listing logs under AudioDeviceService. At a period
        // of 100 ms, a timer still running would have about four chances to add lines in the next
        // 400 ms.
        const qsizetype lines = _log->entries().size();
        QTest::qWait(400);
        QCOMPARE(_log->entries().size(), lines);
    }

#ifdef Q_OS_LINUX
    // With the tick an hour away, only the sound server's own report can
    // bring a plugged device in, or take an unplugged one out.
    void theSoundServerReportsPluggedDevicesAtOnce()
    {
        // Declared before the holder, so on an early return the holder is destroyed while the
        // server still exists.
        PrivateSoundServer server;
        std::unique_ptr<AudioDevicesNotifier> holder;
        const QString failure = holderOnSoundServer(server, 1h, holder);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        // The handle is kept so that this one sink can be unloaded below while "Speakers" stays.
        const int plugged = server.loadSink(QStringLiteral("sonalyn_test_headset"), QStringLiteral("Headset"));
        QVERIFY(plugged >= 0);
        QTRY_COMPARE(shown(*holder), (QStringList{QStringLiteral("Speakers"), QStringLiteral("Headset")}));
        // On Linux the id comes from the node name "sonalyn_test_headset", not from the shown
        // description "Headset".
        QCOMPARE(holder->state()->devices().last().id(),
                 AudioDevice::linuxIdFor(AudioDeviceType::output, QStringLiteral("sonalyn_test_headset")));
        QVERIFY(messages(*_log).contains(QStringLiteral("Device change detected (was 1, now 2)")));

        QVERIFY(server.unload(plugged));
        QTRY_COMPARE(shown(*holder), QStringList{QStringLiteral("Speakers")});

        // Once disposed, reports change nothing.
        holder->dispose();
        const qsizetype lines = _log->entries().size();
        QVERIFY(server.loadSink(QStringLiteral("sonalyn_test_late"), QStringLiteral("Late")) >= 0);
        // Nothing signals that a report was ignored, so the test allows it half a second to arrive
        // and then compares the log's length.
        QTest::qWait(500);
        QCOMPARE(_log->entries().size(), lines);
        holder.reset();
        _source.reset(); // before the server goes
    }

    // While the server reports changes, the periodic check rests: nothing is
    // listed (or logged) by the clock. When the server goes, the list falls
    // back at once and the check comes back; when it returns, the list does
    // within a second. Twice, as a restart of the sound server would do it.
    void restsWhileSubscribedAndSurvivesRestarts()
    {
        PrivateSoundServer server;
        std::unique_ptr<AudioDevicesNotifier> holder;
        const QString failure = holderOnSoundServer(server, 200ms, holder);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QTest::qWait(300); // a subscription confirmed after a tick was due
        // Counts how often an enumeration was announced in the log. It is called twice, and equal
        // counts mean that the clock started no listing in between.
        const auto listings = [this] {
            return messages(*_log, QStringLiteral("AudioDeviceService"))
                .count(QStringLiteral("Starting device enumeration"));
        };
        const qsizetype before = listings();
        QTest::qWait(1000); // five periods
        QCOMPARE(listings(), before);

        // The second round shows that the source can lose and regain its subscription again, not
        // just once.
        for (int round = 0; round < 2; ++round) {
            server.stop();
            // A missing server is not an error state: the list is ordinary data that carries the
            // reason it could not be reached.
            QTRY_VERIFY(holder->state()->isData() && holder->state()->unreachable().has_value());
            QCOMPARE(shown(*holder), QStringList{});
            QVERIFY(!_source->isWatchingForChanges());
            QVERIFY2(server.start().isEmpty(), "the server did not start again");
            // The sink has to be loaded again, because it lived in the server process that was
            // stopped.
            QVERIFY(server.loadSink(QStringLiteral("sonalyn_test_speakers"), QStringLiteral("Speakers")) >= 0);
            QElapsedTimer back;
            // Timed from the moment the sink exists, so the server's own start does not count
            // towards the second allowed.
            back.start();
            // On failure, what was shown and the last lines logged.
            QTRY_VERIFY2_WITH_TIMEOUT(shown(*holder) == QStringList{QStringLiteral("Speakers")},
                                      qPrintable(QStringLiteral("round %1 shows [%2]; watching: %3; log: %4")
                                                     .arg(round + 1)
                                                     .arg(shown(*holder).join(QStringLiteral(", ")))
                                                     .arg(_source->isWatchingForChanges())
                                                     .arg(lastLines(*_log))),
                                      3000);
            // Tighter than the 3000 ms wait above. A return after 1.5 seconds passes the wait and
            // fails here, with the measured time in the message.
            QVERIFY2(back.elapsed() < 1000, qPrintable(QStringLiteral("%1 ms").arg(back.elapsed())));
            qInfo("round %d: the devices were back %lld ms after the server", round + 1, back.elapsed());
            // The list can be back before the subscription is. Without this wait, the next round
            // could stop a server that nobody was subscribed to yet.
            QTRY_VERIFY(_source->isWatchingForChanges());
        }
        holder.reset();
        _source.reset();
    }

    // With the sound server, nothing stands in for a missing device: the
    // list says whether the server could be reached, or had none to report,
    // and shows the devices as soon as the server has them. A name an
    // earlier build let a placeholder take stays in the store, and is shown
    // nowhere, not even as not connected.
    void tellsAnAbsentServerFromAnEmptyOneAndFollowsIt()
    {
        PrivateSoundServer server;
        _profiler.reset();
        _source = DeviceSource::forThisSystem(*_log);
        QVERIFY(QCoro::waitFor(
            _storage->setCustomName(QStringLiteral("stub-output-default"), QStringLiteral("My speakers"))));
        QVERIFY(QCoro::waitFor(_storage->setCustomName(
            AudioDevice::linuxIdFor(AudioDeviceType::output, QStringLiteral("sonalyn_test_speakers")),
            QStringLiteral("Desk"))));
        const QString speakers =
            AudioDevice::linuxIdFor(AudioDeviceType::output, QStringLiteral("sonalyn_test_speakers"));
        // Ids of the devices the state lists as not connected. The placeholder's id must never
        // turn up here, although a name is stored for it.
        const auto away = [](const AudioDevicesNotifier &h) {
            QStringList ids;
            for (const AwayDevice &d : h.state()->away())
                ids << d.id;
            return ids;
        };
        // A short period matters here: with no server there is no subscription, and the periodic
        // check is what finds the server once it starts.
        auto holder = makeHolder(200ms);

        // One change to the server and the state expected afterwards. The steps below fill these
        // fields by position, so their order must match.
        struct Step
        {
            const char *what;
            std::function<bool()> make;
            bool unreachable;
            QStringList shownNames;
            QStringList awayIds;
        };
        // The steps build on each other: each starts with the server as the one before left it.
        // "Desk" is shown while the sink exists; otherwise its id moves to the away list because
        // its name is stored.
        const QList<Step> steps{
            {"no server at all", [] { return true; }, true, {}, {speakers}},
            {"a server with no devices", [&] { return server.start().isEmpty(); }, false, {}, {speakers}},
            {"the device plugged in",
             [&] { return server.loadSink(QStringLiteral("sonalyn_test_speakers"), QStringLiteral("Speakers")) >= 0; },
             false,
             {QStringLiteral("Desk")},
             {}},
            {"the server gone again",
             [&] {
                 server.stop();
                 return true;
             },
             true,
             {},
             {speakers}},
        };
        for (const Step &step : steps) {
            QVERIFY2(step.make(), step.what);
            // All three conditions are awaited together. The first two steps both show no names,
            // so just the unreachable flag tells that the holder has noticed the new server.
            QTRY_VERIFY2_WITH_TIMEOUT(holder->state()->isData() &&
                                          holder->state()->unreachable().has_value() == step.unreachable &&
                                          shown(*holder) == step.shownNames,
                                      qPrintable(QStringLiteral("%1: shows [%2], unreachable %3; log: %4")
                                                     .arg(QLatin1String(step.what), shown(*holder).join(u','))
                                                     .arg(holder->state()->unreachable().value_or(QStringLiteral("no")))
                                                     .arg(lastLines(*_log))),
                                      10000);
            QCOMPARE(away(*holder), step.awayIds);
            for (const AudioDevice &d : holder->state()->devices())
                QVERIFY2(!d.isPlaceholder(), step.what);
        }
        // After all the steps the placeholder's name is still in the store: it was neither shown
        // nor removed.
        QCOMPARE(_storage->knownDevices().value().names.value(QStringLiteral("stub-output-default")),
                 std::optional<QString>(QStringLiteral("My speakers")));
        holder.reset();
        _source.reset();
    }
#endif
};

// Runs the tests under a QCoreApplication, which gives the timers and coroutines an event loop
// without needing a display. The moc output is included below because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(TstAudioDevicesNotifier)
#include "tst_AudioDevicesNotifier.moc"
