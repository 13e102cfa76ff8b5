#include "app/AppRoot.h"
#include "app/Commands.h"
#include "app/MainWindow.h"
#include "app/SingleInstance.h"
#include "app/SonalynApp.h"
#include "core/theme/ThemeNotifier.h"
#include "platform/QtScreenInfo.h"
#include "platform/QtWindowManager.h"
#include "support/ShellFixture.h"
#ifdef Q_OS_LINUX
#include "platform/LocalRequests.h"
#include "platform/SoundServerLoop.h"
#include "platform/SoundServerSource.h"
#include "support/PrivateSoundServer.h"
#endif
#include "ui/widgets/ThemeRoles.h"

#include <QApplication>
#include <QSessionManager>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

Q_DECLARE_METATYPE(BoxValue)

// The root: the start-up sequence, what it builds, and how the program ends.
class TstAppRoot : public QObject
{
    Q_OBJECT

private slots:
    // As the program has it: only the main window's close ends it.
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }

    void runsTheStepsInOrder()
    {
        ShellFixture f;
        f.options.appSupportDir = &UserDirs::appSupportDir;
        // The tray waits for the window's first frame.
        bool shownBeforeTheTray = false;
        f.tray.onInitialise = [&f, &shownBeforeTheTray] {
            shownBeforeTheTray = f.windows.calls.contains(QStringLiteral("show"));
        };
        AppRoot &root = f.start();
        QVERIFY(root.storage().isOpen());
        QCOMPARE(f.windows.calls.mid(0, 3), (QStringList{QStringLiteral("initialise"), QStringLiteral("prepareToShow"),
                                                         QStringLiteral("setPreventClose(true)")}));
        QCOMPARE(f.windows.options.size, QSize(1000, 700));
        QCOMPARE(f.windows.options.minimumSize, QSize(600, 400));
        QCOMPARE(f.windows.options.title, QStringLiteral("Sonalyn"));
        QTRY_COMPARE(f.windows.calls.mid(3), (QStringList{QStringLiteral("show"), QStringLiteral("focus")}));
        QTRY_COMPARE(f.tray.calls.size(), 2); // initialise, setContextMenu
        QVERIFY(shownBeforeTheTray);

        const QList<LogEntry> entries = root.log().entries();
        QCOMPARE(entries.first().level(), LogLevel::info);
        QCOMPARE(entries.first().source(), QStringLiteral("main"));
        QCOMPARE(entries.first().message(), QStringLiteral("Sonalyn starting up"));
        root.log().flush();
        QVERIFY(readAll(root.log().logFilePath()).startsWith(QByteArray("[")));
        QVERIFY(readAll(root.log().logFilePath()).contains("] [INFO] [main] Sonalyn starting up\n"));
        // One version everywhere: the build's, which the update check sends.
        QCOMPARE(root.updates().currentVersion(), QStringLiteral(SONALYN_PROJECT_VERSION));
        // The devices page is shown first: the first listing starts with the program.
        QTRY_COMPARE(f.messages(QStringLiteral("AudioDevicesNotifier")),
                     QStringList{QStringLiteral("Loaded 2 devices")});
    }

    void stopsWhereTheStoreFails()
    {
        ShellFixture f;
        QDir(f.home.path() + QStringLiteral("/Documents")).removeRecursively();
        writeFile(f.home.path() + QStringLiteral("/Documents"), "not a folder");
        AppRoot root({f.windows, f.tray, f.opener, f.files, [](QWidget *) {}}, f.options);
        QVERIFY(!QCoro::waitFor(root.start()));
        QVERIFY(f.windows.calls.isEmpty());
        QVERIFY(root.log().entries().isEmpty());
        QVERIFY(f.tray.calls.isEmpty());
    }

    void stopsWhereTheWindowFails()
    {
        ShellFixture f;
        f.windows.failInitialise = true;
        AppRoot root({f.windows, f.tray, f.opener, f.files, [](QWidget *) {}}, f.options);
        QVERIFY(!QCoro::waitFor(root.start()));
        QCOMPARE(f.windows.calls, QStringList{QStringLiteral("initialise")});
        QCOMPARE(root.log().entries().size(), 1);
        QVERIFY(!root.app()); // no UI, and nothing listed
        QTest::qWait(50);
        QCOMPARE(root.log().entries().size(), 1);
    }

    // The stored appearance replaces the default right after the first build.
    void theAppearanceLoadsAfterTheFirstBuild_data()
    {
        QTest::addColumn<BoxValue>("family");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("failed");
        QTest::newRow("stored family") << BoxValue(QStringLiteral("nord")) << QStringLiteral("nord") << false;
        QTest::newRow("wrong type") << BoxValue(3.0) << QStringLiteral("dracula") << true;
    }
    void theAppearanceLoadsAfterTheFirstBuild()
    {
        QFETCH(BoxValue, family);
        QFETCH(QString, shown);
        QFETCH(bool, failed);
        ShellFixture f;
        seedSettings(f.home, {{QStringLiteral("themeFamily"), family}, {QStringLiteral("uiScale"), 1.25}});
        AppRoot &root = f.start();
        QCOMPARE(f.firstAppearance().familyId(), QStringLiteral("dracula")); // the first build
        f.waitForAppearance();
        QCOMPARE(root.theme().state()->familyId(), shown);
        QCOMPARE(ThemeRoles::current(), KeldThemeExtension::fromColors(themeById(shown)->dark));
        QCOMPARE(f.messages(QStringLiteral("main")),
                 failed ? (QStringList{QStringLiteral("Sonalyn starting up"),
                                       QStringLiteral("Loading the stored appearance failed")})
                        : QStringList{QStringLiteral("Sonalyn starting up")});
    }

    void theTextScaleInEffect_data()
    {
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

    // A quit the system asks for (log-out, the application menu) ends the
    // program even while the close button only hides the window to the tray;
    // so does closing the window after the session's request to save its data
    // (the session ends programs that way). Against the real window.
    void theSystemMayEndTheProgram_data()
    {
        QTest::addColumn<bool>("commitData");
        QTest::newRow("quit event") << false;
        QTest::newRow("session commit data, then close") << true;
    }
    void theSystemMayEndTheProgram()
    {
        QFETCH(bool, commitData);
        ShellFixture f;
        seedSettings(f.home, {{QStringLiteral("minimizeToTray"), true}});
        QtScreenInfo screens;
        MainWindow window;
        QtWindowManager windows(&window, screens);
        AppRoot root({windows, f.tray, f.opener, f.files, [&window](QWidget *ui) { window.setContent(ui); }},
                     f.options);
        QVERIFY(QCoro::waitFor(root.start()));
        QTRY_VERIFY(window.isVisible()); // once the window is ready
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(windows.isPreventClose());
        if (commitData) {
            QTimer::singleShot(0, qApp, [] {
                // The manager itself is Qt's to make; the program's handler doesn't read it.
                alignas(QSessionManager) char manager[sizeof(QSessionManager)] = {};
                emit qApp->commitDataRequest(*reinterpret_cast<QSessionManager *>(manager));
            });
            QTimer::singleShot(50, &window, &QWidget::close);
        } else {
            // From inside the loop, as the system sends it (one posted before is dropped).
            QTimer::singleShot(0, qApp, [] { QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit)); });
        }
        // Hidden to the tray instead, the program would still run here.
        QTimer deadline;
        deadline.setSingleShot(true);
        connect(&deadline, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
        deadline.start(5000);
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!window.isVisible());
        for (const LogEntry &entry : root.log().entries())
            QVERIFY(entry.message() != QLatin1String("Minimized to tray"));
    }

    // A name whose write is still queued when the loop ends is on disk once
    // the program has ended, as after SIGTERM (the end to end test sends one).
    void aNameStillQueuedAtTheEndIsWritten()
    {
        ShellFixture f;
        AppRoot &root = f.start();
        QTRY_VERIFY(root.devices().state()->isData());
        const QString id = root.devices().state()->devices().first().id();
        const QString names = f.home.storeDir() + QStringLiteral("/devicenames.dolm");
        auto pending = root.memory().renameDevice(id, QStringLiteral("Desk")); // not awaited
        QVERIFY2(!readAll(names).contains("Desk"), "written at once: nothing left to test here");
        root.finish(); // what the program does once its loop has ended
        f.root.reset();
        StorageService reopened(&UserDirs::documentsDir);
        QVERIFY(QCoro::waitFor(reopened.init()));
        QCOMPARE(reopened.getAllCustomNames().value().value(id).value_or(QString()), QStringLiteral("Desk"));
    }

    // A second copy asks the first to show its window, over a socket only
    // this user reaches, hands on its activation token, and hears whether
    // the window came to the front.
    void aSecondCopyBringsTheFirstBack()
    {
        using Answer = SingleInstance::Answer;
        TestHome home;
        const QString store = home.storeDir();
        QCOMPARE(SingleInstance::askToShow(store, {}, std::chrono::milliseconds(500)), Answer::none); // nobody
        SingleInstance first;
        QStringList tokens;
        bool focused = true;
        QVERIFY(first.listen(store, [&](const QString &token, std::function<void(bool)> done) {
            tokens << token;
            QTimer::singleShot(50, this, [done, focused] { done(focused); }); // the desktop answers later
        }));
        QCOMPARE(QFileInfo(SingleInstance::socketName(store)).permissions() & (QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
        const auto ask = [&](const QString &token) -> Answer {
            // The asking copy is another process in life; a thread of its own here.
            std::atomic<int> answered{-1};
            std::thread second(
                [&] { answered = int(SingleInstance::askToShow(store, token, std::chrono::seconds(5))); });
            (void)QTest::qWaitFor([&] { return answered != -1; }, 6000);
            second.join();
            return Answer(answered.load());
        };
        QCOMPARE(ask(QString()), Answer::focused);
        QCOMPARE(ask(QStringLiteral("sway-token_7f3a")), Answer::focused);
        focused = false;
        QCOMPARE(ask(QStringLiteral("kwin-4711")), Answer::shown);
        // What can't be a token is not handed on: the window is shown without one.
        QCOMPARE(ask(QStringLiteral("two words\nshow")), Answer::shown);
        QCOMPARE(ask(QString(500, QLatin1Char('t'))), Answer::shown);
        QCOMPARE(tokens, (QStringList{QString(), QStringLiteral("sway-token_7f3a"), QStringLiteral("kwin-4711"),
                                      QString(), QString()}));
        QVERIFY(SingleInstance::socketName(store) != SingleInstance::socketName(store + QStringLiteral("2")));
    }

#ifdef Q_OS_LINUX
    // The sound server's client wedged for good (libpulse spinning with its
    // loop's lock held): the window's thread goes on turning, the socket
    // answers a second copy and a command, and the devices come back on a
    // fresh loop, the next command working as before.
    void aWedgedSoundServerLoopLeavesTheProgramAnswering()
    {
        PrivateSoundServer server;
        const QString failure = server.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(server.loadSink(QStringLiteral("sonalyn_test_speakers"), QStringLiteral("Speakers")) >= 0);
        QVERIFY(server.loadSink(QStringLiteral("sonalyn_test_headset"), QStringLiteral("Headset")) >= 0);
        QVERIFY(server.setDefaultSink(QStringLiteral("sonalyn_test_speakers")));
        ShellFixture f;
        f.options.deviceSource = [](LogService &log) { return std::make_unique<SoundServerSource>(log); };
        AppRoot &root = f.start();
        const auto listed = [&root](const QString &name) {
            const QList<AudioDevice> &devices = root.devices().state()->devices();
            return std::any_of(devices.begin(), devices.end(),
                               [&name](const AudioDevice &d) { return d.systemName() == name; });
        };
        QTRY_VERIFY(listed(QStringLiteral("Headset")));
        const QString socket = SingleInstance::socketName(root.storage().storeDirectory());
        // The asking copy is another process in life; a thread of its own here.
        const auto command = [&socket](const QStringList &arguments) {
            std::optional<QByteArray> answer;
            std::atomic<bool> back{false};
            std::thread asker([&] {
                answer = askLocalServer(socket, Commands::requestLine(arguments), std::chrono::seconds(20));
                back = true;
            });
            (void)QTest::qWaitFor([&] { return back.load(); }, 25000);
            asker.join();
            return answer ? Commands::Outcome::fromLine(*answer) : std::nullopt;
        };

        QCOMPARE(SoundServerLoop::wedgeForTests(), 1);
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(20);
        // A command that needs the loop: answered, and done on a fresh one.
        const std::optional<Commands::Outcome> switched =
            command({QStringLiteral("default"), QStringLiteral("Headset")});
        QVERIFY(switched);
        QCOMPARE(switched->status, 0);
        QCOMPARE(server.defaultSink(), QStringLiteral("sonalyn_test_headset"));
        QVERIFY(ticks > 0);
        std::atomic<int> shown{-1};
        std::thread second([&] {
            shown = int(SingleInstance::askToShow(root.storage().storeDirectory(), {}, std::chrono::seconds(5)));
        });
        QTRY_VERIFY(shown != -1);
        second.join();
        QVERIFY(SingleInstance::Answer(shown.load()) != SingleInstance::Answer::none);
        QTRY_VERIFY(listed(QStringLiteral("Headset")));
        const std::optional<Commands::Outcome> back = command({QStringLiteral("default"), QStringLiteral("Speakers")});
        QVERIFY(back);
        QCOMPARE(back->status, 0);
        QCOMPARE(server.defaultSink(), QStringLiteral("sonalyn_test_speakers"));
        const QList<LogEntry> entries = root.log().entries();
        QCOMPARE(
            std::count_if(entries.begin(), entries.end(),
                          [](const LogEntry &e) { return e.message().contains(QLatin1String("stopped answering")); }),
            1);
    }
#endif
};

QTEST_MAIN(TstAppRoot)
#include "tst_AppRoot.moc"
