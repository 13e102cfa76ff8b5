#include "core/logging/LogService.h"
#include "core/storage/StorageService.h"
#include "platform/SystemProfilerSource.h"
#include "providers/AudioDevicesNotifier.h"
#include "providers/DeviceMemory.h"
#include "support/StandInProfiler.h"

#ifdef Q_OS_LINUX
#include "support/PrivateSoundServer.h"
#endif

#include <QLocalServer>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <csignal>

namespace {

// "LEVEL message", with " | detail" when the entry has one.
QStringList logLines(const LogService &log)
{
    // A level that is neither info nor warn is written as ERROR.
    QStringList lines;
    for (const LogEntry &e : log.entries())
        lines << QLatin1StringView(e.level() == LogLevel::info   ? "INFO"
                                   : e.level() == LogLevel::warn ? "WARN"
                                                                 : "ERROR") +
                     QLatin1Char(' ') + e.message() + (e.detail() ? QStringLiteral(" | ") + *e.detail() : QString());
    return lines;
}

// "out:Name" / "in:Name" per record, and a check that its id follows the name.
QStringList describe(const QList<AudioDevice> &devices)
{
    // A record that breaks a rule adds a "BAD RECORD" entry before its own, so the caller's
    // comparison fails without a check here. The rules are those of system_profiler records;
    // devices of the sound server have ids made from node names and would be marked bad.
    QStringList out;
    for (const AudioDevice &d : devices) {
        // Placeholders have fixed ids and are marked as default, so both checks are left out for
        // them.
        const bool stub = d.detectionMethod() == QLatin1String("stub");
        if (!stub && (d.id() != AudioDevice::idFor(d.type(), d.systemName()) || d.isDefault()))
            out << QStringLiteral("BAD RECORD");
        out << (d.type() == AudioDeviceType::output ? QStringLiteral("out:") : QStringLiteral("in:")) +
                   (stub ? QStringLiteral("stub") : d.systemName());
    }
    return out;
}

// The expected lines shared by several tests. A system_profiler listing begins with Start and
// Enumerating, in that order.
const QString Start = QStringLiteral("INFO Starting device enumeration");
const QString Enumerating = QStringLiteral("INFO Enumerating macOS audio devices via system_profiler");
const QString UseStubs = QStringLiteral("WARN No macOS devices found, using stubs");
// The placeholders as describe() writes them, output first.
const QStringList Stubs{QStringLiteral("out:stub"), QStringLiteral("in:stub")};

} // namespace

// The device list holder's listings, as the system answers them: the
// store has no part in a listing, so it is left unopened.
class TstDeviceListing : public QObject
{
    Q_OBJECT

    LogService _quiet{[] { return QString(); }};
    // Declared before the memory, which keeps company with it and the quiet log: members are built
    // in this order and destroyed in reverse. The memory has a log of its own, so nothing it says
    // can mix with the lines a test compares.
    StorageService _store;
    DeviceMemory _unopened{_store, _quiet}; // over a store never opened

    // One enumeration, from the source the program would choose now.
    QList<AudioDevice> enumerate(LogService &log, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        const auto source = DeviceSource::forThisSystem(log);
        AudioDevicesNotifier devices(*source, _unopened, log, std::chrono::hours(1), limit);
        return QCoro::waitFor(devices.list());
    }

private slots:
    // Every row gives the raw report, the tool's exit code, the records expected and the log lines
    // after Start and Enumerating. Problems fall into two groups: some log one line and return the
    // placeholders silently, others also log that stubs are used.
    void reports_data()
    {
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QStringList>("lines"); // after the first two; a trailing "*" matches any detail

        // The directory macro is a string literal, so it joins the text beside it at compile time.
        auto fixture = [](const char *name) {
            return readAll(QStringLiteral(SONALYN_TEST_DATA "/system_profiler/") + QLatin1String(name));
        };
        QTest::newRow("normal report") << fixture("normal.json") << 0
                                       << QStringList{QStringLiteral("out:MacBook Pro Speakers"),
                                                      QStringLiteral("in:MacBook Pro Microphone")}
                                       << QStringList{
                                              QStringLiteral("INFO Found 2 macOS audio device(s) via system_profiler")};
        // One device with both directions becomes two records with the same name. Their ids differ
        // because the kind is part of them.
        QTest::newRow("output and input")
            << fixture("both-directions.json") << 0
            << QStringList{QStringLiteral("out:USB Audio CODEC"), QStringLiteral("in:USB Audio CODEC")}
            << QStringList{QStringLiteral("INFO Found 2 macOS audio device(s) via system_profiler")};
        QTest::newRow("zeros and only input")
            << fixture("zeros.json") << 0 << QStringList{QStringLiteral("in:Headset"), QStringLiteral("out:Odd Values")}
            << QStringList{QStringLiteral("INFO Found 2 macOS audio device(s) via system_profiler")};
        // In these expectations a name with "mic" or "input" in any mix of cases makes an input,
        // as "USB MIC" and "Line InPut" show. The others become outputs.
        QTest::newRow("guessed from the name")
            << fixture("guessed.json") << 0
            << QStringList{QStringLiteral("in:Built-in Microphone"),
                           QStringLiteral("in:USB MIC"),
                           QStringLiteral("in:Line InPut"),
                           QStringLiteral("out:External Speakers"),
                           QStringLiteral("out:Unknown Device"),
                           QStringLiteral("out:Unknown Device"),
                           QStringLiteral("out:42.5")}
            << QStringList{QStringLiteral("INFO Found 7 macOS audio device(s) via system_profiler")};
        // The report is well formed, so the count of 0 is logged as a normal result before the
        // warning about the stubs.
        QTest::newRow("no device in the report")
            << fixture("no-devices.json") << 0 << Stubs
            << QStringList{QStringLiteral("INFO Found 0 macOS audio device(s) via system_profiler"), UseStubs};
        // Blank output is recognised before any parsing: it gives a warning of its own and not a
        // JSON error.
        QTest::newRow("whitespace only") << QByteArray(" \n\t\r\n ") << 0 << Stubs
                                         << QStringList{QStringLiteral("WARN system_profiler returned empty output")};
        QTest::newRow("empty SPAudioDataType")
            << fixture("empty-list.json") << 0 << Stubs
            << QStringList{QStringLiteral("WARN No SPAudioDataType in system_profiler output")};
        // A null section is treated like an empty one, with the same warning. A section of another
        // type, as in a later row, is an error.
        QTest::newRow("no SPAudioDataType")
            << QByteArray("{\"SPAudioDataType\":null}") << 0 << Stubs
            << QStringList{QStringLiteral("WARN No SPAudioDataType in system_profiler output")};
        // What was read before the bad entry is kept: "First" is returned, the error is logged,
        // and neither a "Found" line nor the stubs follow.
        QTest::newRow("second entry not an object")
            << fixture("second-entry-not-object.json") << 0 << QStringList{QStringLiteral("out:First")}
            << QStringList{QStringLiteral("ERROR macOS enumeration failed | *")};
        // The report itself is good here. A failing exit code alone makes its content count for
        // nothing.
        QTest::newRow("exit code 1") << fixture("normal.json") << 1 << Stubs
                                     << QStringList{QStringLiteral("ERROR system_profiler failed with exit code 1")};
        // Cut off in the middle, as a tool that stopped early would leave it.
        QTest::newRow("not JSON") << QByteArray("{\"SPAudioDataType\": [") << 0 << Stubs
                                  << QStringList{QStringLiteral("ERROR macOS enumeration failed | *"), UseStubs};
        QTest::newRow("top level not an object")
            << QByteArray("[{\"SPAudioDataType\":[]}]") << 0 << Stubs
            << QStringList{QStringLiteral("ERROR macOS enumeration failed | *"), UseStubs};
        // The three rows from here put a wrong type one level deeper each time: the section, its
        // _items, and a single item. The result is the same error and the placeholders.
        QTest::newRow("SPAudioDataType not a list")
            << QByteArray("{\"SPAudioDataType\":{\"_items\":[]}}") << 0 << Stubs
            << QStringList{QStringLiteral("ERROR macOS enumeration failed | *"), UseStubs};
        QTest::newRow("_items not a list")
            << QByteArray("{\"SPAudioDataType\":[{\"_items\":\"x\"}]}") << 0 << Stubs
            << QStringList{QStringLiteral("ERROR macOS enumeration failed | *"), UseStubs};
        QTest::newRow("item not an object")
            << QByteArray("{\"SPAudioDataType\":[{\"_items\":[[]]}]}") << 0 << Stubs
            << QStringList{QStringLiteral("ERROR macOS enumeration failed | *"), UseStubs};
        // The byte 0xFF can occur nowhere in valid UTF-8, so the name cannot be decoded.
        QTest::newRow("invalid UTF-8") << QByteArray("{\"SPAudioDataType\":[{\"_items\":[{\"_name\":\"\xff\"}]}]}") << 0
                                       << Stubs
                                       << QStringList{QStringLiteral("ERROR macOS enumeration failed | *"), UseStubs};
        // 100000 arrays inside each other, to show that depth ends in an ordinary logged error and
        // not in an exhausted stack.
        QTest::newRow("deep nesting") << QByteArray(100000, '[') + QByteArray(100000, ']') << 0 << Stubs
                                      << QStringList{QStringLiteral("ERROR macOS enumeration failed | *"), UseStubs};
    }
    void reports()
    {
        QFETCH(QByteArray, report);
        QFETCH(int, exitCode);
        QFETCH(QStringList, records);
        QFETCH(QStringList, lines);
        // Must exist, with its report and exit code set, before enumerate() chooses a source and
        // runs the tool.
        StandInProfiler profiler;
        profiler.setReport(report);
        profiler.setExitCode(exitCode);
        LogService log([] { return QString(); });
        QCOMPARE(describe(enumerate(log)), records);

        const QStringList actual = logLines(log);
        // Comes before the indexing below: a wrong count returns here, so actual[i + 2] stays
        // within the list. A row with one expected line needs three in the log.
        QCOMPARE(actual.size(), lines.size() + 2);
        QCOMPARE(actual.mid(0, 2), (QStringList{Start, Enumerating}));
        for (int i = 0; i < lines.size(); ++i) {
            // chopped(1) removes the star and the rest must be a prefix. The actual line must also
            // be longer than the pattern with its star, so at least two characters of detail are
            // required and an empty reason fails.
            if (lines[i].endsWith(QLatin1Char('*')))
                QVERIFY2(actual[i + 2].startsWith(lines[i].chopped(1)) && actual[i + 2].size() > lines[i].size(),
                         qPrintable(actual[i + 2]));
            else
                QCOMPARE(actual[i + 2], lines[i]);
        }
        // The lines come from several steps of a listing but must all carry one source name, by
        // which the log is filtered elsewhere.
        for (const LogEntry &e : log.entries())
            QCOMPARE(e.source(), QStringLiteral("AudioDeviceService"));
    }

    // Pins the ids as literal numbers. describe() compares them with idFor() itself and would not
    // notice a change in how they are computed, yet custom names are stored under these ids and
    // would no longer match their devices.
    void fixedIdsForARealReport()
    {
        StandInProfiler profiler;
        profiler.setReportFile(QStringLiteral("normal.json"));
        LogService log([] { return QString(); });
        const QList<AudioDevice> devices = enumerate(log);
        QCOMPARE(devices.size(), 2);
        QCOMPARE(devices[0].id(), QStringLiteral("macos-out-4160761821830986960"));
        QCOMPARE(devices[1].id(), QStringLiteral("macos-in-4966560316530928590"));
        QCOMPARE(devices[0].detectionMethod(), QStringLiteral("system_profiler"));
        // The tool's records are never marked as default, and a listing by itself carries no
        // custom names.
        QVERIFY(!devices[0].isDefault() && !devices[0].customName());
    }

    void placeholders()
    {
        const QList<AudioDevice> stubs = AudioDevice::placeholders();
        QCOMPARE(stubs.size(), 2);
        QCOMPARE(stubs[0].id(), QStringLiteral("stub-output-default"));
        QCOMPARE(stubs[0].systemName(), QStringLiteral("Default Output Device"));
        QCOMPARE(stubs[1].id(), QStringLiteral("stub-input-default"));
        QCOMPARE(stubs[1].systemName(), QStringLiteral("Default Input Device"));
        QCOMPARE(stubs[1].type(), AudioDeviceType::input);
        for (const AudioDevice &d : stubs)
            QVERIFY(d.isDefault() && d.detectionMethod() == QLatin1String("stub") && !d.customName());
    }

    // A run past the limit fails, and its child is gone afterwards.
    void aSlowRunIsCutOffAndKilled()
    {
        StandInProfiler profiler;
        // The child would sleep for 30 seconds, a hundred times the limit of 300 ms used below.
        profiler.setSleep(30);
        LogService log([] { return QString(); });
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(describe(enumerate(log, std::chrono::milliseconds(300))), Stubs);
        // A generous bound for slow machines that is still far below 30 seconds, so passing it
        // proves the run was not waited out.
        QVERIFY(timer.elapsed() < 10000);
        const QStringList lines = logLines(log);
        // Start, Enumerating, the error and the stub warning. The count is checked first because
        // lines[2] and lines[3] are read next.
        QCOMPARE(lines.size(), 4);
        QVERIFY2(lines[2].startsWith(QStringLiteral("ERROR macOS enumeration failed | ")) &&
                     lines[2].contains(QStringLiteral("did not finish")),
                 qPrintable(lines[2]));
        QCOMPARE(lines[3], UseStubs);
        const qint64 pid = profiler.lastPid();
        QVERIFY(pid > 0);
        // Signal 0 sends nothing and only asks whether the process exists. A killed child still
        // counts as existing until its parent has collected it, hence the repeated try.
        QTRY_VERIFY(::kill(pid_t(pid), 0) != 0);
    }

    // A report past the size any real one has is cut off: the child is
    // killed, nothing it wrote is read, and the placeholders come back.
    void aReportPastTheSizeLimitIsCutOff()
    {
        StandInProfiler profiler;
        // Trailing blanks are valid after JSON, so without the limit this report would list
        // "Speakers". Getting the placeholders therefore shows that the size alone stopped it.
        profiler.setReport(StandInProfiler::outputs({QStringLiteral("Speakers")}) + QByteArray(64 * 1024, ' '));
        LogService log([] { return QString(); });
        // Built directly because the limit is an argument of this class. 16 * 1024 is the 16384 in
        // the expected message.
        SystemProfilerSource source(log, 16 * 1024);
        AudioDevicesNotifier devices(source, _unopened, log);
        QCOMPARE(describe(QCoro::waitFor(devices.list())), Stubs);
        QCOMPARE(logLines(log).mid(2), (QStringList{QStringLiteral("ERROR macOS enumeration failed | system_profiler "
                                                                   "wrote more than 16384 bytes"),
                                                    UseStubs}));
        // Just under the limit is a report like any other.
        profiler.setReport(StandInProfiler::outputs({QStringLiteral("Speakers")}) + QByteArray(8 * 1024, ' '));
        // The same source and holder are used again, so this also shows that one cut-off run does
        // not spoil the next.
        QCOMPARE(describe(QCoro::waitFor(devices.list())), QStringList{QStringLiteral("out:Speakers")});
    }

    void aCrashOrAMissingToolFails_data()
    {
        // Whether the tool is absent from PATH altogether; otherwise it starts and then crashes.
        // The second column is a piece of text the error's detail must contain.
        QTest::addColumn<bool>("missing");
        QTest::addColumn<QString>("detail");
        QTest::newRow("crash") << false << QStringLiteral("crashed");
#ifndef Q_OS_LINUX
        // On Linux a missing tool means the sound server is asked instead.
        QTest::newRow("not on PATH") << true << QStringLiteral("could not be started");
#endif
    }
    void aCrashOrAMissingToolFails()
    {
        QFETCH(bool, missing);
        QFETCH(QString, detail);
        std::optional<StandInProfiler> profiler;
        const QByteArray savedPath = qgetenv("PATH");
        if (missing) {
            // A directory that does not exist leaves no system_profiler to be found, even on a
            // machine that has one.
            qputenv("PATH", "/nonexistent");
        } else {
            profiler.emplace();
            profiler->setCrash();
        }
        LogService log([] { return QString(); });
        const QStringList records = describe(enumerate(log));
        // Restored before the first comparison. A failing QCOMPARE returns from the function, and
        // the later tests would then run with the broken PATH.
        qputenv("PATH", savedPath);
        QCOMPARE(records, Stubs);
        const QStringList lines = logLines(log);
        QCOMPARE(lines.size(), 4);
        QVERIFY2(lines[2].startsWith(QStringLiteral("ERROR macOS enumeration failed | ")) && lines[2].contains(detail),
                 qPrintable(lines[2]));
    }

    // A second listing must neither wait for the first nor share its child, and both must return
    // full results.
    void overlappingCallsEachRunTheirOwnChild()
    {
        StandInProfiler profiler;
        profiler.setReportFile(QStringLiteral("normal.json"));
        LogService log([] { return QString(); });
        SystemProfilerSource source(log);
        AudioDevicesNotifier devices(source, _unopened, log);
        // list() begins its work when called, so both runs are under way before either is waited
        // for.
        auto first = devices.list();
        auto second = devices.list();
        // Tasks can be moved but not copied, so each is handed over to waitFor(). The event loop
        // run for the first also lets the second make progress.
        QCOMPARE(QCoro::waitFor(std::move(first)).size(), 2);
        QCOMPARE(QCoro::waitFor(std::move(second)).size(), 2);
        // Two "Found" lines show two complete listings; a shared one would have logged a single
        // line.
        QCOMPARE(logLines(log).count(QStringLiteral("INFO Found 2 macOS audio device(s) via system_profiler")), 2);
    }

    // Disposing has to end a listing under way: its child is killed and whoever waits for the
    // result still gets one.
    void disposingEndsARunningChild()
    {
        StandInProfiler profiler;
        profiler.setSleep(30);
        LogService log([] { return QString(); });
        SystemProfilerSource source(log);
        AudioDevicesNotifier holder(source, _unopened, log);
        auto devices = holder.list();
        // Waits until the child really runs. Disposing earlier would not exercise the killing of a
        // running child.
        QTRY_VERIFY(profiler.lastPid() > 0);
        holder.dispose();
        // The task completes with the placeholders; it neither hangs nor stays pending for the
        // child's 30 seconds.
        QCOMPARE(describe(QCoro::waitFor(std::move(devices))), Stubs);
        QTRY_VERIFY(::kill(pid_t(profiler.lastPid()), 0) != 0);
    }

#ifdef Q_OS_LINUX
    // Against a real PulseAudio server of the test's own. Each row: the null
    // sinks and sources it has ("out:node:description", "in:..."), or
    // "no server", or "system_profiler" for a stand-in on PATH beside it;
    // then the records as "id|systemName" and the log lines after the first.
    void fromTheSoundServer_data()
    {
        // The setup strings are turned into server calls by the test function, which splits them
        // at the colons. A description must therefore contain none.
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QStringList>("lines");

        const QString enumerating = QStringLiteral("INFO Enumerating Linux audio devices via the sound server");
        // A letter outside ASCII, quotation marks and a character outside the 16-bit range, to
        // check that descriptions survive quoting and encoding on their way to the record.
        const QString headphones = QStringLiteral("Kopfh\u00f6rer \"USB\" \U0001F3A7");

        // Sinks come before sources, although the microphone is second in the setup. The twins
        // share a description but differ in node name, so unlike equal names from system_profiler
        // they get different ids.
        QTest::newRow("sinks and a source, monitors left out")
            << QStringList{QStringLiteral("out:sonalyn_test_speakers:") + headphones,
                           QStringLiteral("in:sonalyn_test_mic:Desk Mic"),
                           QStringLiteral("out:sonalyn_test_twin_a:Twin"),
                           QStringLiteral("out:sonalyn_test_twin_b:Twin")}
            << QStringList{QStringLiteral("linux-out-1909954035139553485|") + headphones,
                           QStringLiteral("linux-out-4374674361171494963|Twin"),
                           QStringLiteral("linux-out-4374677659706379596|Twin"),
                           QStringLiteral("linux-in-5094604907996509966|Desk Mic")}
            << QStringList{enumerating, QStringLiteral("INFO Found 4 Linux audio device(s) via the sound server")};
        // Nothing stands in for a device the server does not have: no card
        // would take a name that belongs to no device.
        QTest::newRow("server without devices")
            << QStringList{} << QStringList{}
            << QStringList{enumerating, QStringLiteral("INFO Found 0 Linux audio device(s) via the sound server"),
                           QStringLiteral("WARN The sound server reports no devices")};
        // The absent server gives an error and the empty one above a warning. Both return an empty
        // list without placeholders.
        QTest::newRow("no server running")
            << QStringList{QStringLiteral("no server")} << QStringList{}
            << QStringList{enumerating, QStringLiteral("ERROR Sound server enumeration failed | *")};
        // The server runs and has a sink, yet that sink is missing from the records: the sources
        // are alternatives, not added together.
        QTest::newRow("system_profiler on PATH wins")
            << QStringList{QStringLiteral("system_profiler"), QStringLiteral("out:sonalyn_test_speakers:Speakers")}
            << QStringList{QStringLiteral("macos-out-4160761821830986960|MacBook Pro Speakers"),
                           QStringLiteral("macos-in-4966560316530928590|MacBook Pro Microphone")}
            << QStringList{Enumerating, QStringLiteral("INFO Found 2 macOS audio device(s) via system_profiler")};
    }
    void fromTheSoundServer()
    {
        QFETCH(QStringList, setup);
        QFETCH(QStringList, records);
        QFETCH(QStringList, lines);
        TestHome home;
        PrivateSoundServer server;
        std::optional<StandInProfiler> profiler;
        // The server has to be up before any sink or source can be loaded into it.
        if (!setup.contains(QStringLiteral("no server"))) {
            const QString failure = server.start();
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        }
        for (const QString &item : std::as_const(setup)) {
            if (item == QLatin1String("system_profiler")) {
                profiler.emplace();
                profiler->setReportFile(QStringLiteral("normal.json"));
            }
            const QStringList parts = item.split(QLatin1Char(':'));
            // "out:node:description" splits into three parts. The words "no server" and
            // "system_profiler" give one part and are passed over here.
            if (parts.size() == 3)
                QVERIFY(parts[0] == QLatin1String("out") ? server.loadSink(parts[1], parts[2]) >= 0
                                                         : server.loadSource(parts[1], parts[2]) >= 0);
        }

        LogService log([] { return QString(); });
        QStringList actualRecords;
        for (const AudioDevice &d : enumerate(log)) {
            actualRecords << d.id() + QLatin1Char('|') + d.systemName();
            const bool stub = d.detectionMethod() == QLatin1String("stub");
            QCOMPARE(d.detectionMethod(), stub       ? QStringLiteral("stub")
                                          : profiler ? QStringLiteral("system_profiler")
                                                     : QStringLiteral("pulseaudio"));
            // Placeholders, and the server's own defaults.
            const bool serverDefault =
                !profiler && !stub &&
                (d.id() == AudioDevice::linuxIdFor(AudioDeviceType::output, server.defaultSink()) ||
                 d.id() == AudioDevice::linuxIdFor(AudioDeviceType::input, server.defaultSource()));
            // On the sound server the default flag is real information, so it must be set for
            // exactly the records that match the server's default sink or source. A
            // system_profiler record never has it.
            QCOMPARE(d.isDefault(), stub || serverDefault);
            QVERIFY(!d.customName());
        }
        // Compares the order as well as the content.
        QCOMPARE(actualRecords, records);

        const QStringList actual = logLines(log);
        // Just Start is added here, because the second line names the source in use and is
        // therefore part of each row.
        QCOMPARE(actual.size(), lines.size() + 1);
        QCOMPARE(actual[0], Start);
        for (int i = 0; i < lines.size(); ++i) {
            if (lines[i].endsWith(QLatin1Char('*')))
                QVERIFY2(actual[i + 1].startsWith(lines[i].chopped(1)) && actual[i + 1].size() > lines[i].size(),
                         qPrintable(actual[i + 1]));
            else
                QCOMPARE(actual[i + 1], lines[i]);
        }
        for (const LogEntry &e : log.entries())
            QCOMPARE(e.source(), QStringLiteral("AudioDeviceService"));
        // Asking never starts a server.
        if (setup.contains(QStringLiteral("no server")))
            QVERIFY(!QFile::exists(server.socketPath()));
    }

    // A server that takes the connection but never answers: the time limit.
    void aSilentSoundServerRunsOutOfTime()
    {
        TestHome home;
        PrivateSoundServer server;
        // A local server cannot listen on a path whose directory is missing, and no real sound
        // server has been started to create it.
        QDir().mkpath(server.runtimeDir() + QStringLiteral("/pulse"));
        QLocalServer silent;
        // The system completes a connection as soon as something listens. Nothing here reads or
        // replies, so the client connects and then waits.
        QVERIFY(silent.listen(server.socketPath()));
        LogService log([] { return QString(); });
        // The 300 ms given here come back in the expected message. The list is empty, since the
        // sound server has no placeholders.
        QCOMPARE(describe(enumerate(log, std::chrono::milliseconds(300))), QStringList{});
        QCOMPARE(logLines(log).mid(2),
                 (QStringList{QStringLiteral(
                     "ERROR Sound server enumeration failed | The sound server did not answer within 300 ms")}));
    }

    // The program checks every five seconds while the server is away: the
    // failure is logged when it starts and when its reason changes, and one
    // line says when the server is back; a working server's listings log as
    // ever. One source throughout, as the program keeps it.
    void aServerThatStaysAwayIsLoggedOnce()
    {
        TestHome home;
        PrivateSoundServer server;
        LogService log([] { return QString(); });
        const auto source = DeviceSource::forThisSystem(log);
        // One holder over one source for the whole test, because what was logged before has to be
        // remembered between listings. The limit of two seconds bounds each wait for the silent
        // server below.
        AudioDevicesNotifier devices(*source, _unopened, log, std::chrono::hours(1), std::chrono::seconds(2));
        const QString enumerating = QStringLiteral("INFO Enumerating Linux audio devices via the sound server");
        const QString failed = QStringLiteral("ERROR Sound server enumeration failed | ");
        const QString found = QStringLiteral("INFO Found 1 Linux audio device(s) via the sound server");
        // What `times` listings log, each failure's reason cut off after the bar.
        const auto listings = [&](int times) {
            // Marks where the log stands, so that only lines added by these listings are returned.
            const qsizetype from = log.entries().size();
            for (int i = 0; i < times; ++i)
                QCoro::waitFor(devices.list());
            QStringList lines = logLines(log).mid(from);
            for (QString &line : lines)
                if (line.startsWith(failed))
                    line = failed;
            return lines;
        };

        // Five failures for the same reason give three lines in all: the first listing logs fully
        // and the other four log nothing.
        QCOMPARE(listings(5), (QStringList{Start, enumerating, failed}));
        // Another reason: a server that takes the connection and never answers.
        {
            QDir().mkpath(server.runtimeDir() + QStringLiteral("/pulse"));
            QLocalServer silent;
            QVERIFY(silent.listen(server.socketPath()));
            // The reason changes from a refused connection to no answer, so the error is logged
            // once more. Start and the enumerating line stay out, as the server is still away.
            QCOMPARE(listings(2), (QStringList{failed}));
        }
        // Closing the silent server removed its socket file, so the next listings meet a missing
        // server again and the real one can take the path.
        QVERIFY(!QFile::exists(server.socketPath()));
        QCOMPARE(listings(2), (QStringList{failed})); // refused again: that changed too

        const QString started = server.start();
        QVERIFY2(started.isEmpty(), qPrintable(started));
        QVERIFY(server.loadSink(QStringLiteral("sonalyn_test_speakers"), QStringLiteral("Speakers")) >= 0);
        // The listing that finds the server again says so in place of the two opening lines, and
        // then reports its count as usual.
        QCOMPARE(listings(1), (QStringList{QStringLiteral("INFO The sound server is reachable again"), found}));
        // Two working listings give three lines each, six in all: nothing is held back once the
        // server answers.
        QCOMPARE(listings(2), (QStringList{Start, enumerating, found, Start, enumerating, found}));

        server.stop();
        // After a working spell a failure counts as new, so the first of the three listings logs
        // in full and the other two are silent.
        QCOMPARE(listings(3), (QStringList{Start, enumerating, failed}));
        for (const LogEntry &e : log.entries())
            QCOMPARE(e.source(), QStringLiteral("AudioDeviceService"));
    }
#endif
};

// A QCoreApplication is enough: child processes, sockets and coroutines need an event loop, but no
// test opens a window.
QTEST_GUILESS_MAIN(TstDeviceListing)
#include "tst_DeviceListing.moc"
