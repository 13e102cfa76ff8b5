#include "app/SingleInstance.h"
#include "app/SonalynApp.h"
#include "app/Startup.h"
#include "core/logging/LogService.h"
#include "core/storage/StorageService.h"
#include "core/theme/ThemeNotifier.h"
#include "support/FakeWindowManager.h"
#include "support/ShellFixture.h"
#include "support/TestSupport.h"
#include "ui/widgets/ThemeRoles.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

// Lets a BoxValue travel in a QVariant, which addColumn and QFETCH need for the `family` column.
Q_DECLARE_METATYPE(BoxValue)

#include <qcoro/qcorotask.h>

class TstStartup : public QObject
{
    Q_OBJECT

private slots:
    void runsTheStepsInOrder()
    {
        // Declared first and so destroyed last: the store and the log still have their folders
        // while they close.
        TestHome home;
        StorageService storage;
        LogService log;
        FakeWindowManager windows;
        // waitFor spins an event loop until the coroutine has finished. run takes part in the
        // objects above for that long, so they must outlive the call.
        const Result<> r = QCoro::waitFor(Startup::run(storage, log, windows));
        QVERIFY2(r, qPrintable(r ? QString() : r.error()));
        QVERIFY(storage.isOpen());
        // These three calls must have been made, in this order, by the time run returns. show and
        // focus may follow later from the event loop, so they are awaited separately with
        // QTRY_COMPARE.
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
        // Brings the entry to the file before it is read. Only the end of the line is compared,
        // since the time at its start differs from run to run.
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
        // With no window call and no log entry, the store is shown to come before both.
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
        // The store has opened and the line is logged before the window is touched, so the entry
        // is there although the start failed.
        QCOMPARE(log.entries().size(), 1);
    }
};

class TstStartupUi : public QObject
{
    Q_OBJECT

private slots:
    // The stored appearance replaces the default right after the first build.
    void theAppearanceLoadsAfterTheFirstBuild_data()
    {
        QTest::addColumn<BoxValue>("family");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("failed");
        QTest::newRow("stored family") << BoxValue(QStringLiteral("nord")) << QStringLiteral("nord") << false;
        // A number where a name is expected: the default family stays, and the failure is logged.
        QTest::newRow("wrong type") << BoxValue(3.0) << QStringLiteral("dracula") << true;
    }
    void theAppearanceLoadsAfterTheFirstBuild()
    {
        QFETCH(BoxValue, family);
        QFETCH(QString, shown);
        QFETCH(bool, failed);
        ShellFixture f;
        QVERIFY(QCoro::waitFor(f.storage.setSetting(QStringLiteral("themeFamily"), family)));
        QVERIFY(QCoro::waitFor(f.storage.setSetting(QStringLiteral("uiScale"), 1.25)));
        SonalynApp app(*f.registry, f.windows, f.tray, f.prompter, f.opener, AppShell::Options());
        bool loaded = false;
        // A zero timer fires only once control is back in the event loop, so the check right after
        // it still sees the default family. QTRY_VERIFY then runs the loop and lets the load
        // happen.
        QTimer::singleShot(0, &app, [&f, &loaded] {
            Startup::loadAppearance(*f.registry);
            loaded = true;
        });
        QCOMPARE(f.registry->theme().state()->familyId(), QStringLiteral("dracula")); // the first build
        QTRY_VERIFY(loaded);
        QCOMPARE(f.registry->theme().state()->familyId(), shown);
        QCOMPARE(ThemeRoles::current(), KeldThemeExtension::fromColors(themeById(shown)->dark));
        QCOMPARE(f.messages(QStringLiteral("main")),
                 failed ? QStringList{QStringLiteral("Loading the stored appearance failed")} : QStringList());
    }

    void theTextScaleInEffect_data()
    {
        // Finite values are held between 0.25 and 4.0, so 3.5 passes, -2.0 becomes 0.25 and 1e9
        // becomes 4.0. Infinity gives 1.0 like NaN, not 4.0, so a plain clamp wouldn't do.
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("used");
        QTest::newRow("as stored") << 1.25 << 1.25;
        QTest::newRow("large text") << 3.5 << 3.5;
        QTest::newRow("zero") << 0.0 << 0.25;
        QTest::newRow("negative") << -2.0 << 0.25;
        QTest::newRow("huge") << 1e9 << 4.0;
        QTest::newRow("not a number") << std::nan("") << 1.0;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 1.0;
    }
    void theTextScaleInEffect()
    {
        QFETCH(double, stored);
        QFETCH(double, used);
        QCOMPARE(SonalynApp::effectiveScale(stored), used);
    }

    // A second copy asks the first to show its window, over a socket only
    // this user reaches.
    void aSecondCopyBringsTheFirstBack()
    {
        TestHome home;
        const QString store = home.storeDir();
        QVERIFY(!SingleInstance::askToShow(store, std::chrono::milliseconds(500))); // nobody listening
        SingleInstance first;
        int shown = 0;
        QVERIFY(first.listen(store, [&shown] { ++shown; }));
        // Masks out all but the read and write bits for others; nothing may remain.
        QCOMPARE(QFileInfo(SingleInstance::socketName(store)).permissions() & (QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
        // The asking copy is another process in life; a thread of its own here.
        std::atomic<int> answered{-1};
        // Asking blocks until the answer or the timeout, while the first copy needs this thread's
        // event loop to reply. Asked from here it would wait for itself; QTRY_VERIFY keeps the
        // loop turning meanwhile. -1 means no answer yet.
        std::thread second([&] { answered = SingleInstance::askToShow(store, std::chrono::seconds(5)) ? 1 : 0; });
        QTRY_VERIFY(answered != -1);
        second.join();
        QCOMPARE(answered.load(), 1);
        QCOMPARE(shown, 1);
        QVERIFY(SingleInstance::socketName(store) != SingleInstance::socketName(store + QStringLiteral("2")));
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TstStartup startup;
    TstStartupUi ui;
    // A single | runs both classes even if the first fails, where || would skip the second. The
    // status is 0 only if both are: 0 | 2 gives 2.
    return QTest::qExec(&startup, argc, argv) | QTest::qExec(&ui, argc, argv);
}
#include "tst_Startup.moc"
