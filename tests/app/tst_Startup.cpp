#include "app/Startup.h"

#include "core/logging/LogService.h"
#include "core/storage/StorageService.h"
#include "support/FakeWindowManager.h"
#include "support/TestSupport.h"

#include <QTest>

#include <qcoro/qcorotask.h>

class TstStartup : public QObject
{
    Q_OBJECT

private slots:
    void runsTheStepsInOrder()
    {
        TestHome home;
        StorageService storage;
        LogService log;
        FakeWindowManager windows;
        const Result<> r = QCoro::waitFor(Startup::run(storage, log, windows));
        QVERIFY2(r, qPrintable(r ? QString() : r.error()));
        QVERIFY(storage.isOpen());
        QCOMPARE(windows.calls.mid(0, 3), (QStringList{QStringLiteral("initialise"), QStringLiteral("prepareToShow"),
                                                       QStringLiteral("setPreventClose(true)")}));
        QCOMPARE(windows.options.size, QSize(1000, 700));
        QCOMPARE(windows.options.minimumSize, QSize(600, 400));
        QCOMPARE(windows.options.title, QStringLiteral("Sonalyn"));
        QTRY_COMPARE(windows.calls.mid(3), (QStringList{QStringLiteral("show"), QStringLiteral("focus")}));

        const QList<LogEntry> entries = log.entries();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().level(), QStringLiteral("INFO"));
        QCOMPARE(entries.first().source(), QStringLiteral("main"));
        QCOMPARE(entries.first().message(), QStringLiteral("Sonalyn starting up"));
        log.flush();
        QVERIFY(readAll(log.logFilePath()).endsWith("] [INFO] [main] Sonalyn starting up\n"));
    }

    void stopsWhereTheStoreFails()
    {
        TestHome home;
        writeFile(home.path() + QStringLiteral("/Documents"), "not a folder");
        StorageService storage;
        LogService log;
        FakeWindowManager windows;
        const Result<> r = QCoro::waitFor(Startup::run(storage, log, windows));
        QVERIFY(!r);
        QVERIFY(windows.calls.isEmpty());
        QVERIFY(log.entries().isEmpty());
    }

    void stopsWhereTheWindowFails()
    {
        TestHome home;
        StorageService storage;
        LogService log;
        FakeWindowManager windows;
        windows.failInitialise = true;
        QVERIFY(!QCoro::waitFor(Startup::run(storage, log, windows)));
        QCOMPARE(windows.calls, QStringList{QStringLiteral("initialise")});
        QCOMPARE(log.entries().size(), 1);
    }
};

QTEST_MAIN(TstStartup)
#include "tst_Startup.moc"
