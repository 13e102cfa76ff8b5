#include "services/AudioDeviceService.h"

#include "core/logging/LogService.h"
#include "support/StandInProfiler.h"

#include <QTest>

#include <qcoro/qcorotask.h>

#include <csignal>

namespace {

// "LEVEL message", with " | detail" when the entry has one.
QStringList logLines(const LogService &log)
{
    QStringList lines;
    for (const LogEntry &e : log.entries())
        lines << e.level() + QLatin1Char(' ') + e.message() + (e.detail() ? QStringLiteral(" | ") + *e.detail() : QString());
    return lines;
}

// "out:Name" / "in:Name" per record, and a check that its id follows the name.
QStringList describe(const QList<AudioDevice> &devices)
{
    QStringList out;
    for (const AudioDevice &d : devices) {
        const bool stub = d.detectionMethod() == QLatin1String("stub");
        // A parsed record must carry the id derived from its type and system name and must not be
        // marked default. Placeholders have fixed ids and are default, so they are exempt. A
        // violation adds an extra string, which makes the list differ from the expected one in the
        // caller's comparison.
        if (!stub && (d.id() != AudioDevice::idFor(d.type(), d.systemName()) || d.isDefault()))
            out << QStringLiteral("BAD RECORD");
        out << (d.type() == AudioDeviceType::output ? QStringLiteral("out:") : QStringLiteral("in:")) +
                   (stub ? QStringLiteral("stub") : d.systemName());
    }
    return out;
}

const QString Start = QStringLiteral("INFO Starting device enumeration");
const QString Enumerating = QStringLiteral("INFO Enumerating macOS audio devices via system_profiler");
// Expected after a report that held no device and after an error with a detail that left none. The
// rows for empty output, an absent SPAudioDataType and a non-zero exit code expect the
// placeholders without this line.
const QString UseStubs = QStringLiteral("WARN No macOS devices found, using stubs");
// Output comes first, then input. describe() prints a placeholder as "stub" instead of its name,
// so the names themselves are checked in placeholders().
const QStringList Stubs{QStringLiteral("out:stub"), QStringLiteral("in:stub")};

} // namespace

class TstAudioDeviceService : public QObject
{
    Q_OBJECT

    QList<AudioDevice> enumerate(LogService &log, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        // The service must outlive its coroutine. waitFor runs the event loop until the task is
        // done, so this local is destroyed only after the result is in.
        AudioDeviceService service(log, limit);
        return QCoro::waitFor(service.getDevices());
    }

private slots:
    void reports_data()
    {
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QStringList>("lines"); // after the first two; a trailing "*" matches any detail

        auto fixture = [](const char *name) {
            return readAll(QStringLiteral(SONALYN_TEST_DATA "/system_profiler/") + QLatin1String(name));
        };
        QTest::newRow("normal report")
            << fixture("normal.json") << 0
            << QStringList{QStringLiteral("out:MacBook Pro Speakers"), QStringLiteral("in:MacBook Pro Microphone")}
            << QStringList{QStringLiteral("INFO Found 2 macOS audio device(s) via system_profiler")};
        QTest::newRow("output and input") << fixture("both-directions.json") << 0
                                          << QStringList{QStringLiteral("out:USB Audio CODEC"), QStringLiteral("in:USB Audio CODEC")}
                                          << QStringList{QStringLiteral("INFO Found 2 macOS audio device(s) via system_profiler")};
        // An input is expected ahead of an output here, so the comparison also fixes the order of
        // the records, not just which ones are present.
        QTest::newRow("zeros and only input")
            << fixture("zeros.json") << 0 << QStringList{QStringLiteral("in:Headset"), QStringLiteral("out:Odd Values")}
            << QStringList{QStringLiteral("INFO Found 2 macOS audio device(s) via system_profiler")};
        // Names containing "Microphone", "MIC" or "InPut" are expected as inputs, whatever their
        // case, and the rest as outputs. Two records may share the name "Unknown Device"; both are
        // kept and both count towards the 7.
        QTest::newRow("guessed from the name")
            << fixture("guessed.json") << 0
            << QStringList{QStringLiteral("in:Built-in Microphone"), QStringLiteral("in:USB MIC"), QStringLiteral("in:Line InPut"),
                           QStringLiteral("out:External Speakers"), QStringLiteral("out:Unknown Device"),
                           QStringLiteral("out:Unknown Device"), QStringLiteral("out:42.5")}
            << QStringList{QStringLiteral("INFO Found 7 macOS audio device(s) via system_profiler")};
        QTest::newRow("no device in the report")
            << fixture("no-devices.json") << 0 << Stubs
            << QStringList{QStringLiteral("INFO Found 0 macOS audio device(s) via system_profiler"), UseStubs};
        QTest::newRow("whitespace only") << QByteArray(" \n\t\r\n ") << 0 << Stubs
                                         << QStringList{QStringLiteral("WARN system_profiler returned empty output")};
        QTest::newRow("empty SPAudioDataType") << fixture("empty-list.json") << 0 << Stubs
                                               << QStringList{QStringLiteral("WARN No SPAudioDataType in system_profiler output")};
        // A JSON null is treated like an empty list and gives a warning, whereas a value of the
        // wrong type, as in the object row further down, is an error with a detail.
        QTest::newRow("no SPAudioDataType") << QByteArray("{\"SPAudioDataType\":null}") << 0 << Stubs
                                            << QStringList{QStringLiteral("WARN No SPAudioDataType in system_profiler output")};
        // The device read before the bad entry is kept. The list is therefore not empty, so the
        // error is logged but no placeholders are added.
        QTest::newRow("second entry not an object")
            << fixture("second-entry-not-object.json") << 0 << QStringList{QStringLiteral("out:First")}
            << QStringList{QStringLiteral("ERROR macOS enumeration failed | *")};
        // The report itself is the valid one from the first row, so only the exit code can cause
        // the placeholders: output of a failed run is not used.
        QTest::newRow("exit code 1") << fixture("normal.json") << 1 << Stubs
                                     << QStringList{QStringLiteral("ERROR system_profiler failed with exit code 1")};
        QTest::newRow("not JSON") << QByteArray("{\"SPAudioDataType\": [") << 0 << Stubs
                                  << QStringList{QStringLiteral("ERROR macOS enumeration failed | *"), UseStubs};
        QTest::newRow("top level not an object") << QByteArray("[{\"SPAudioDataType\":[]}]") << 0 << Stubs
                                                 << QStringList{QStringLiteral("ERROR macOS enumeration failed | *"), UseStubs};
        QTest::newRow("SPAudioDataType not a list") << QByteArray("{\"SPAudioDataType\":{\"_items\":[]}}") << 0 << Stubs
                                                    << QStringList{QStringLiteral("ERROR macOS enumeration failed | *"), UseStubs};
        QTest::newRow("_items not a list") << QByteArray("{\"SPAudioDataType\":[{\"_items\":\"x\"}]}") << 0 << Stubs
                                           << QStringList{QStringLiteral("ERROR macOS enumeration failed | *"), UseStubs};
        QTest::newRow("item not an object") << QByteArray("{\"SPAudioDataType\":[{\"_items\":[[]]}]}") << 0 << Stubs
                                            << QStringList{QStringLiteral("ERROR macOS enumeration failed | *"), UseStubs};
        // The byte 0xff cannot occur in valid UTF-8. The JSON around it is well formed, so the
        // encoding alone makes this row fail.
        QTest::newRow("invalid UTF-8") << QByteArray("{\"SPAudioDataType\":[{\"_items\":[{\"_name\":\"\xff\"}]}]}") << 0
                                       << Stubs << QStringList{QStringLiteral("ERROR macOS enumeration failed | *"), UseStubs};
        // The brackets balance, 100000 opening and 100000 closing, so the text is not cut short.
        // It must end in an ordinary logged error and not exhaust the stack.
        QTest::newRow("deep nesting") << QByteArray(100000, '[') + QByteArray(100000, ']') << 0 << Stubs
                                      << QStringList{QStringLiteral("ERROR macOS enumeration failed | *"), UseStubs};
    }
    void reports()
    {
        QFETCH(QByteArray, report);
        QFETCH(int, exitCode);
        QFETCH(QStringList, records);
        QFETCH(QStringList, lines);
        StandInProfiler profiler;
        profiler.setReport(report);
        profiler.setExitCode(exitCode);
        LogService log([] { return QString(); });
        QCOMPARE(describe(enumerate(log)), records);

        const QStringList actual = logLines(log);
        // The two fixed opening lines come on top of the row's own. QCOMPARE returns from the test
        // on a mismatch, so the index i + 2 below stays in range.
        QCOMPARE(actual.size(), lines.size() + 2);
        QCOMPARE(actual.mid(0, 2), (QStringList{Start, Enumerating}));
        for (int i = 0; i < lines.size(); ++i) {
            // The star is cut off and the rest must be a prefix. For "ERROR macOS enumeration
            // failed | *" the prefix has 33 characters and the pattern 34, so the actual line
            // needs at least 35: an empty detail does not pass.
            if (lines[i].endsWith(QLatin1Char('*')))
                QVERIFY2(actual[i + 2].startsWith(lines[i].chopped(1)) && actual[i + 2].size() > lines[i].size(),
                         qPrintable(actual[i + 2]));
            else
                QCOMPARE(actual[i + 2], lines[i]);
        }
        for (const LogEntry &e : log.entries())
            QCOMPARE(e.source(), QStringLiteral("AudioDeviceService"));
    }

    // describe() compares ids with idFor(), which would still agree if the derivation itself
    // changed. The literal ids here catch that: the same type and name must keep giving the same
    // id.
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
        QVERIFY(!devices[0].isDefault() && !devices[0].customName());
    }

    void placeholders()
    {
        const QList<AudioDevice> stubs = AudioDeviceService::_getPlatformStubs();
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
        profiler.setSleep(30);
        LogService log([] { return QString(); });
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(describe(enumerate(log, std::chrono::milliseconds(300))), Stubs);
        QVERIFY(timer.elapsed() < 10000);
        const QStringList lines = logLines(log);
        QCOMPARE(lines.size(), 4);
        QVERIFY2(lines[2].startsWith(QStringLiteral("ERROR macOS enumeration failed | ")) &&
                     lines[2].contains(QStringLiteral("did not finish")),
                 qPrintable(lines[2]));
        QCOMPARE(lines[3], UseStubs);
        const qint64 pid = profiler.lastPid();
        // Needed before the kill() below: a pid of 0 would address the test's own process group,
        // and the check would then say nothing about the child.
        QVERIFY(pid > 0);
        // Signal 0 delivers nothing and only asks whether the process exists. It is retried
        // because a killed child still counts as existing until its parent has reaped it, which
        // can happen after the result is returned.
        QTRY_VERIFY(::kill(pid_t(pid), 0) != 0);
    }

    void aCrashOrAMissingToolFails_data()
    {
        QTest::addColumn<bool>("missing");
        QTest::addColumn<QString>("detail");
        QTest::newRow("crash") << false << QStringLiteral("crashed");
        QTest::newRow("not on PATH") << true << QStringLiteral("could not be started");
    }
    void aCrashOrAMissingToolFails()
    {
        QFETCH(bool, missing);
        QFETCH(QString, detail);
        std::optional<StandInProfiler> profiler;
        const QByteArray savedPath = qgetenv("PATH");
        if (missing) {
            qputenv("PATH", "/nonexistent");
        } else {
            profiler.emplace();
            profiler->setCrash();
        }
        LogService log([] { return QString(); });
        const QStringList records = describe(enumerate(log));
        // Restored before the first check, because a failing QCOMPARE returns at once and would
        // leave the later tests with a PATH that leads nowhere.
        qputenv("PATH", savedPath);
        QCOMPARE(records, Stubs);
        const QStringList lines = logLines(log);
        QCOMPARE(lines.size(), 4);
        QVERIFY2(lines[2].startsWith(QStringLiteral("ERROR macOS enumeration failed | ")) && lines[2].contains(detail),
                 qPrintable(lines[2]));
    }

    void overlappingCallsEachRunTheirOwnChild()
    {
        StandInProfiler profiler;
        profiler.setReportFile(QStringLiteral("normal.json"));
        LogService log([] { return QString(); });
        AudioDeviceService service(log);
        auto first = service.getDevices();
        // Started before the first call has been waited for, so both are under way together. Each
        // must deliver its own two devices and log its own "Found 2" line, hence the count of 2
        // below.
        auto second = service.getDevices();
        QCOMPARE(QCoro::waitFor(std::move(first)).size(), 2);
        QCOMPARE(QCoro::waitFor(std::move(second)).size(), 2);
        QCOMPARE(logLines(log).count(QStringLiteral("INFO Found 2 macOS audio device(s) via system_profiler")), 2);
    }

    void stopChildrenEndsARunningChild()
    {
        StandInProfiler profiler;
        profiler.setSleep(30);
        LogService log([] { return QString(); });
        AudioDeviceService service(log);
        auto devices = service.getDevices();
        // Waits until the child has really started; stopping earlier would not exercise the end of
        // a running process.
        QTRY_VERIFY(profiler.lastPid() > 0);
        service.stopChildren();
        // Stopping the child must also let the waiting coroutine finish, with the placeholders as
        // for other failures. A task left suspended would hang here.
        QCOMPARE(describe(QCoro::waitFor(std::move(devices))), Stubs);
        QTRY_VERIFY(::kill(pid_t(profiler.lastPid()), 0) != 0);
    }
};

// waitFor and the QTRY macros need an event loop but no window, so a core application is enough.
QTEST_GUILESS_MAIN(TstAudioDeviceService)
#include "tst_AudioDeviceService.moc"
