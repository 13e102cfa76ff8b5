/*
 * Tests the log in its two places: the list of entries in memory and the daily file on disk. A
 * LogService takes a function that gives its folder and, optionally, a clock, so the tests can
 * point it at a temporary home and move time at will. It writes to a file only after init() has
 * run, so tests of memory alone skip that step; the others await init(), log, and flush() before
 * they read the file back. Whatever happens to the file, the entries in memory must stay right.
 */
#include "core/logging/LogService.h"
#include "platform/UserDirs.h"
#include "support/TestSupport.h"

#include <QTest>

#include <qcoro/qcorotask.h>

namespace {

// A fixed moment with a millisecond part, used both for single entries and as a clock that stands
// still, so whole lines can be compared as text.
const QDateTime At(QDate(2025, 3, 14), QTime(14, 3, 7, 250));

// Drops the one newline that ends the last line, so "a\nb\n" gives two lines and not three. Empty
// text gives an empty list, where split() alone would give one empty string. Blank lines in the
// middle are kept and counted.
QStringList fileLines(const QString &path)
{
    QString text = QString::fromUtf8(readAll(path));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

} // namespace

class TstLogService : public QObject
{
    Q_OBJECT

private slots:
    void lineForm_data()
    {
        QTest::addColumn<LogLevel>("level");
        QTest::addColumn<QString>("message");
        // Kept apart from the text because no detail and an empty detail are different cases: the
        // first ends the line after the message, the second still writes the separator, as in "x |
        // ".
        QTest::addColumn<bool>("hasDetail");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("line");
        QTest::newRow("info") << LogLevel::info << QStringLiteral("Starting device enumeration") << false << QString()
                              << QStringLiteral(
                                     "[14:03:07.250] [INFO] [AudioDeviceService] Starting device enumeration");
        QTest::newRow("no detail")
            << LogLevel::warn << QStringLiteral("system_profiler returned empty output") << false << QString()
            << QStringLiteral("[14:03:07.250] [WARN] [AudioDeviceService] system_profiler returned empty output");
        QTest::newRow("detail")
            << LogLevel::error << QStringLiteral("macOS enumeration failed") << true << QStringLiteral("timed out")
            << QStringLiteral("[14:03:07.250] [ERROR] [AudioDeviceService] macOS enumeration failed | timed out");
        QTest::newRow("empty detail") << LogLevel::error << QStringLiteral("x") << true << QString()
                                      << QStringLiteral("[14:03:07.250] [ERROR] [AudioDeviceService] x | ");
    }
    void lineForm()
    {
        QFETCH(LogLevel, level);
        QFETCH(QString, message);
        QFETCH(bool, hasDetail);
        QFETCH(QString, detail);
        QFETCH(QString, line);
        const LogEntry entry(At, level, QStringLiteral("AudioDeviceService"), message,
                             hasDetail ? std::optional<QString>(detail) : std::nullopt);
        QCOMPARE(entry.toString(), line);
    }

    void keepsTheNewest5000AndWritesEveryLine()
    {
        // Declared before the log, so the log is gone before the home it writes to.
        TestHome home;
        LogService log{&UserDirs::appSupportDir};
        // Blocks until the coroutine is done. The file's path is known only after that.
        QCoro::waitFor(log.init());
        QVERIFY(log.logFilePath().startsWith(home.logsDir() + QStringLiteral("/sonalyn-")));
        // One more than memory holds. Entry "1" is dropped, so the list runs from "2" to "5001",
        // while the file keeps all 5001 lines.
        for (int i = 1; i <= 5001; ++i)
            log.info(QStringLiteral("test"), QString::number(i));
        const QList<LogEntry> entries = log.entries();
        QCOMPARE(entries.size(), 5000);
        QCOMPARE(entries.first().message(), QStringLiteral("2"));
        QCOMPARE(entries.last().message(), QStringLiteral("5001"));
        log.flush();
        const QStringList lines = fileLines(log.logFilePath());
        QCOMPARE(lines.size(), 5001);
        // Line i has to end in i + 1, which catches lines that are lost, doubled or out of order.
        for (int i = 0; i < lines.size(); ++i)
            QVERIFY(lines[i].endsWith(QStringLiteral("] [INFO] [test] ") + QString::number(i + 1)));
    }

    void entriesAreASnapshot()
    {
        LogService log([] { return QString(); });
        log.info(QStringLiteral("a"), QStringLiteral("one"));
        // The list is taken before the second entry is added and must still hold one afterwards,
        // so a caller can go through it while logging continues.
        const QList<LogEntry> snapshot = log.entries();
        log.warn(QStringLiteral("a"), QStringLiteral("two"));
        QCOMPARE(snapshot.size(), 1);
        QCOMPARE(log.entries().size(), 2);
        QCOMPARE(log.entries().last().level(), LogLevel::warn);
    }

    void exportJoinsOldestFirst()
    {
        // The standing clock makes both stamps the same. The export has no newline at its end,
        // unlike the file, and is empty when there are no entries.
        LogService log([] { return QString(); }, [] { return At; });
        QCOMPARE(log.exportText(), QString());
        log.info(QStringLiteral("main"), QStringLiteral("one"));
        QCOMPARE(log.exportText(), QStringLiteral("[14:03:07.250] [INFO] [main] one"));
        log.error(QStringLiteral("main"), QStringLiteral("two"), QStringLiteral("why"));
        QCOMPARE(log.exportText(), QStringLiteral("[14:03:07.250] [INFO] [main] one\n"
                                                  "[14:03:07.250] [ERROR] [main] two | why"));
    }

    void clearEmptiesMemoryOnly()
    {
        TestHome home;
        LogService log{&UserDirs::appSupportDir};
        QCoro::waitFor(log.init());
        log.info(QStringLiteral("a"), QStringLiteral("before"));
        // Clears before any flush(), so the first line may still be waiting to be written. It has
        // to reach the file all the same.
        log.clear();
        QVERIFY(log.entries().isEmpty());
        QCOMPARE(log.exportText(), QString());
        log.info(QStringLiteral("a"), QStringLiteral("after"));
        log.flush();
        const QStringList lines = fileLines(log.logFilePath());
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].endsWith(QStringLiteral("before")));
        QVERIFY(lines[1].endsWith(QStringLiteral("after")));
    }

    // The day of init names the file: later runs of that day append to it,
    // and a run that goes past midnight keeps it.
    void namesTheFileForTheDayOfInit()
    {
        TestHome home;
        // Lives outside the loop and is captured by reference, so each log sees the time change
        // while it runs.
        QDateTime now;
        for (int run = 0; run < 2; ++run) {
            // The runs start at 23:59:58 and 23:59:59. Two seconds later it is 00:00:00 and
            // 00:00:01 of the next day, yet both lines belong in the file of the 14th.
            now = QDateTime(QDate(2025, 3, 14), QTime(23, 59, 58 + run));
            LogService log(&UserDirs::appSupportDir, [&now] { return now; });
            QCoro::waitFor(log.init());
            QCOMPARE(log.logFilePath(), home.logsDir() + QStringLiteral("/sonalyn-2025-03-14.log"));
            now = now.addSecs(2);
            // There is no flush() here: a log that goes out of scope must leave its lines in the
            // file.
            log.info(QStringLiteral("run"), QString::number(run));
        }
        const QStringList lines = fileLines(home.logsDir() + QStringLiteral("/sonalyn-2025-03-14.log"));
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith(QStringLiteral("[00:00:00.000]")));
        QVERIFY(lines[1].startsWith(QStringLiteral("[00:00:01.000]")));
    }

    // Root ignores permissions, so a file stands where the folder should be.
    void keepsLoggingInMemoryWithoutAFolder()
    {
        TestHome home;
        writeFile(UserDirs::appSupportDir(), "in the way");
        LogService log{&UserDirs::appSupportDir};
        QCoro::waitFor(log.init());
        QVERIFY(log.logFilePath().isEmpty());
        log.info(QStringLiteral("main"), QStringLiteral("Sonalyn starting up"));
        // With no file to write to, this must simply do nothing.
        log.flush();
        QCOMPARE(log.entries().size(), 1);
    }

    void swallowsAFailedAppend()
    {
        TestHome home;
        LogService log{&UserDirs::appSupportDir};
        QCoro::waitFor(log.init());
        // Done after init(), which supplies the path. A folder cannot be opened for appending, so
        // the write fails on any platform and for any user.
        QDir().mkpath(log.logFilePath()); // a folder where the file should be
        log.error(QStringLiteral("x"), QStringLiteral("still in memory"));
        log.flush();
        QCOMPARE(log.entries().size(), 1);
    }

    // The daily files of the last 14 days stay, today's included; older ones
    // of ours go, at init and again after midnight; nothing else is touched.
    void keepsTwoWeeksOfDailyFiles()
    {
        TestHome home;
        const QString logs = UserDirs::appSupportDir() + QStringLiteral("/logs");
        const QDate today(2026, 3, 20);
        // The return type is spelled out so that the result is a finished QString even where `+`
        // yields a string builder, which would refer to a temporary already gone.
        auto daily = [&logs](QDate day) -> QString {
            return logs + day.toString(QStringLiteral("/sonalyn-yyyy-MM-dd.log"));
        };
        for (int back = 0; back <= 20; ++back)
            QVERIFY(writeFile(daily(today.addDays(-back)), "old lines\n"));
        // Near misses of the daily name: an extra ending, an impossible date, another prefix,
        // unpadded numbers, and a year "+001" that has four characters and that a number parser
        // would accept as 1.
        const QStringList others{QStringLiteral("notes.txt"),
                                 QStringLiteral("sonalyn-2001-01-01.log.bak"),
                                 QStringLiteral("sonalyn-2001-13-45.log"),
                                 QStringLiteral("other-2001-01-01.log"),
                                 QStringLiteral("sonalyn-2001-1-1.log"),
                                 QStringLiteral("sonalyn-+001-01-01.log")};
        for (const QString &name : others)
            QVERIFY(writeFile(logs + QLatin1Char('/') + name, "not ours"));
        // This folder and the link below have perfectly valid old names, so only a check of the
        // file type can spare them.
        QVERIFY(QDir().mkpath(logs + QStringLiteral("/sonalyn-2001-01-02.log"))); // a folder of that name
        QVERIFY(QFile::link(logs + QStringLiteral("/notes.txt"), logs + QStringLiteral("/sonalyn-2001-01-03.log")));

        QDateTime now(today, QTime(23, 59, 58));
        LogService log(&UserDirs::appSupportDir, [&now] { return now; });
        QCoro::waitFor(log.init());
        // Ages 0 to 13 stay and 14 to 20 go: the file of 7 March is kept, that of 6 March is
        // removed.
        for (int back = 0; back <= 20; ++back)
            QCOMPARE(QFileInfo::exists(daily(today.addDays(-back))), back < LogService::KeptDays);
        for (const QString &name : others)
            QVERIFY2(QFileInfo::exists(logs + QLatin1Char('/') + name), qPrintable(name));
        QVERIFY(QFileInfo(logs + QStringLiteral("/sonalyn-2001-01-02.log")).isDir());
        QVERIFY(QFileInfo(logs + QStringLiteral("/sonalyn-2001-01-03.log")).isSymLink());

        // A new day: the oldest kept file is now one day too old.
        now = QDateTime(today.addDays(1), QTime(0, 0, 1));
        // Nothing is logged after the clock moves, so the log has to notice the new day by itself
        // while the event loop runs, within five seconds. Seen from 21 March, the file of 7 March
        // is now 14 days old and goes; that of 8 March is 13 days old and stays.
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(daily(today.addDays(-13))), 5000);
        QVERIFY(QFileInfo::exists(daily(today.addDays(-12))));
        QVERIFY(QFileInfo::exists(daily(today))); // the file of the run keeps its day's name
        QCOMPARE(log.logFilePath(), daily(today));
    }
};

// No widgets are involved, so a QCoreApplication is enough. It still provides the event loop that
// the coroutines and the wait for midnight depend on.
QTEST_GUILESS_MAIN(TstLogService)
#include "tst_LogService.moc"
