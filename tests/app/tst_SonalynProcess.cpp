// Runs the real program in a prepared HOME, headless.
#include "core/storage/BoxCodec.h"
#include "support/StandInProfiler.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <unistd.h>

#ifdef Q_OS_LINUX
#include "support/PrivateSoundServer.h"
#endif

namespace {

// The program's environment: HOME, and a private runtime folder in it.
QProcessEnvironment environmentFor(const TestHome &home)
{
    // The test's own environment is the base, so what is set there reaches the program too, and
    // only the entries below are replaced or dropped. It is read anew at each call, which means
    // that a change made to it counts for programs started afterwards.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString runtime = home.path() + QStringLiteral("/runtime");
    // Two copies started in the same home share this folder; mkpath also succeeds when the first
    // start has already made it.
    QDir().mkpath(runtime);
    // The XDG rules ask for a runtime folder that only its owner can enter, and Qt checks the
    // permissions when it looks the folder up.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // Both variables outrank the folders derived from HOME, so an inherited value would lead the
    // program out of the test's home.
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"})
        env.remove(QLatin1String(name));
    return env;
}

// Returns right after start(), so a program that can't be started shows only in the caller's later
// wait. With a parent, the process lives as long as that object; with nullptr the caller owns it,
// and the tests then hold it in a QScopedPointer. Destroying a QProcess kills a program that still
// runs.
QProcess *startSonalyn(const TestHome &home, QObject *parent, const QStringList &arguments = {})
{
    auto *process = new QProcess(parent);
    process->setProcessEnvironment(environmentFor(home));
    process->start(QStringLiteral(SONALYN_BINARY), arguments);
    return process;
}

// The store's data files (the empty lock files aside).
QMap<QString, QByteArray> snapshot(const QString &dir)
{
    // Keyed by full path and sorted by the map, so two snapshots compare equal whatever order the
    // folder is listed in, and a file added, removed or changed makes them differ. Subfolders
    // aren't entered, a folder named like a box is passed over, and a missing folder gives an
    // empty map.
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, {QStringLiteral("*.dolm"), QStringLiteral("*.dolmc")}, QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path, readAll(path));
    }
    return files;
}

// Joins whatever log files exist at the moment of the call. It reads them anew each time, so
// QTRY_VERIFY can poll it while the program is still writing. Without a log folder the text is
// empty, which refusesAStoreItCannotRead uses as proof that nothing was logged.
QString logText(const TestHome &home)
{
    QString text;
    QDirIterator it(home.logsDir(), {QStringLiteral("sonalyn-*.log")}, QDir::Files);
    while (it.hasNext())
        text += QString::fromUtf8(readAll(it.next()));
    return text;
}

#ifdef Q_OS_LINUX
// The program on `server`'s devices (no system_profiler on PATH); shared
// libraries are looked for in `libraries` first, when given.
void startOnSoundServer(QProcess &app, const TestHome &home, const PrivateSoundServer &server,
                        const QString &libraries = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The client library looks for the server's socket below the runtime folder, so this has to be
    // the server's own folder and not the one environmentFor makes in the home.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), server.runtimeDir());
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    if (!libraries.isEmpty())
        env.insert(QStringLiteral("LD_LIBRARY_PATH"), libraries);
    app.setProcessEnvironment(env);
    // Returns before the program is up, so callers wait for a log line. `app` stays the caller's,
    // to be killed or destroyed there.
    app.start(QStringLiteral(SONALYN_BINARY), {});
}
#endif

} // namespace

// Qt Test runs the private slots one by one; a slot ending in _data fills the table for the slot
// of the same name, which then runs once for each row. expectRefusal stands outside the slots, so
// it isn't run as a test. Every test makes its own TestHome, so none depends on what another has
// left behind.
class TstSonalynProcess : public QObject
{
    Q_OBJECT

    void expectRefusal(const TestHome &home, const QString &reason, int status = 1)
    {
        // Taken before the second process starts, or its changes would be part of the reference. A
        // failed check in here returns only from this helper: the test is marked as failed, but
        // its remaining lines still run.
        const auto before = snapshot(home.storeDir());
        QScopedPointer<QProcess> second(startSonalyn(home, nullptr));
        // On a timeout the check returns, and the scoped pointer kills the program on the way out,
        // so no copy is left running.
        QVERIFY(second->waitForFinished(30000));
        // Comes before the exit code, which means nothing after a crash.
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), status);
        const QString err = QString::fromLocal8Bit(second->readAllStandardError());
        // Only a part of the message is asked for, so one caller can check its opening words and
        // another the name of the file at fault.
        QVERIFY2(err.contains(reason), qPrintable(err));
        QCOMPARE(snapshot(home.storeDir()), before);
    }

private slots:
    void startsWithTheStoreAndTheFirstLogLine()
    {
        TestHome home;
        seedSettings(home);
        QProcess *app = startSonalyn(home, this);
        // The program writes this line at a time the test can't know, so the log is polled until
        // it appears, for at most 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(logText(home).contains(QStringLiteral("Sonalyn starting up")), 30000);
        // The pattern has no multiline option, so ^ matches only at the very start of the log: the
        // line must be the first one. "[09:05:07.123] [INFO] [main] Sonalyn starting up" fits,
        // while a time without its three decimals doesn't.
        QVERIFY(
            logText(home).contains(QRegularExpression(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] \\[INFO\\] "
                                                                     "\\[main\\] Sonalyn starting up\\n"))));
        // Startup writes the log line only after the store has opened, so these files must be
        // there by now and need no waiting. The name doubles as the failure message, to tell which
        // one is absent.
        for (const char *name : {"settings.lock", "devicenames.dolm", "devicenames.lock"})
            QVERIFY2(QFileInfo::exists(home.storeDir() + QLatin1Char('/') + QLatin1String(name)), name);
        QCOMPARE(app->state(), QProcess::Running);

        // A second copy is refused by the store while this one runs, changes
        // nothing, and has the running copy show its window instead.
        expectRefusal(home, QStringLiteral("Sonalyn is already running"), 0);
        // Asked again because the second copy has meanwhile reached the first one, which must
        // survive the request.
        QCOMPARE(app->state(), QProcess::Running);
        // The process belongs to the test object and would outlive `home`, so it is ended here,
        // and the wait makes sure it is gone before the home is.
        app->kill();
        app->waitForFinished();
    }

    // As Linux programs answer: without a display, on standard output; a
    // wrong option or command on standard error, with the status of wrong
    // usage, and no display needed for that either.
    void answersHelpAndVersion_data()
    {
        // `output` is compared as a prefix and `error` as a whole. An empty `output` matches
        // whatever was printed, and an empty `error` leaves standard error unchecked, so each row
        // names just the stream it is about.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("error");
        QTest::newRow("version") << QStringList{QStringLiteral("--version")} << 0
                                 << QStringLiteral("Sonalyn " SONALYN_PROJECT_VERSION "\n") << QString();
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0
                              << QStringLiteral("Usage: sonalyn [options]") << QString();
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus")} << 64 << QString()
                                        << QStringLiteral("sonalyn: Unknown option 'bogus'.\nTry 'sonalyn --help'.\n");
        // The words of -platform are Qt's own and must be taken out together: left in, "offscreen"
        // would count as a command and be reported instead of --bogus.
        QTest::newRow("unknown option among Qt's own")
            << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--bogus")} << 64
            << QString() << QStringLiteral("sonalyn: Unknown option 'bogus'.\nTry 'sonalyn --help'.\n");
        QTest::newRow("no such command") << QStringList{QStringLiteral("frobnicate")} << 64 << QString()
                                         << QStringLiteral("sonalyn: no such command: frobnicate. Try 'sonalyn "
                                                           "--help'.\n");
    }
    void answersHelpAndVersion()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, output);
        QFETCH(QString, error);
        TestHome home;
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With none of these set, a program on Linux that builds its full GUI application before
        // answering finds no display and aborts. QT_QPA_PLATFORM has to go as well, as an
        // inherited "offscreen" would hide that.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("HOME"), home.path());
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(SONALYN_BINARY), arguments);
        QVERIFY(app.waitForFinished(30000));
        // Qt ends a program that finds no usable platform with an abort, which shows up here as a
        // crash and not as an exit code.
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), status);
        const QString out = QString::fromLocal8Bit(app.readAllStandardOutput());
        // A prefix is enough: the help goes on after its usage line with text this test doesn't
        // pin down.
        QVERIFY2(out.startsWith(output), qPrintable(out));
        if (!error.isEmpty())
            QCOMPARE(QString::fromLocal8Bit(app.readAllStandardError()), error);
        // first() needs a list that isn't empty, so each row must give at least one argument.
        if (arguments.first() == QLatin1String("--help"))
            QVERIFY(!out.contains(QStringLiteral("at-login"))); // the entry's own option
        QVERIFY(!QFileInfo::exists(home.storeDir()));           // nothing was started
    }

    // The help and the errors in the user's language (German, built in),
    // Qt's own parts of the help included; without a display.
    void answersInTheUsersLanguage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("output"); // what it holds, in order
        QTest::addColumn<QString>("error");
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0
                              << QStringList{QStringLiteral("Aufruf: sonalyn [Optionen] [Befehl [Argumente]]\n"),
                                             QStringLiteral(
                                                 "Sonalyn gibt den Audiogeräten Ihres Computers eigene Namen"),
                                             QStringLiteral("  list        Die Audiogeräte auflisten"),
                                             QStringLiteral("Optionen:\n"),
                                             QStringLiteral("Zeigt die Hilfe zu den Befehlszeilenoptionen an."),
                                             QStringLiteral("Zeigt die Versionsinformationen an."),
                                             QStringLiteral("Argumente:\n"),
                                             QStringLiteral("Ein Befehl und was er braucht.")}
                              << QString();
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus")} << 64 << QStringList()
                                        << QStringLiteral("sonalyn: Unbekannte Option „bogus“.\nSiehe „sonalyn "
                                                          "--help“.\n");
        QTest::newRow("no such command") << QStringList{QStringLiteral("frobnicate")} << 64 << QStringList()
                                         << QStringLiteral("sonalyn: diesen Befehl gibt es nicht: frobnicate. Siehe "
                                                           "„sonalyn --help“.\n");
        // --help after a command asks for that command's own help, so the usage line and the
        // options expected here are those of `list`, not the general ones.
        QTest::newRow("a command's help")
            << QStringList{QStringLiteral("list"), QStringLiteral("--help")} << 0
            << QStringList{QStringLiteral("Aufruf: sonalyn list [--json] [--outputs | --inputs] [--all]\n"),
                           QStringLiteral("Listet die Audiogeräte auf"), QStringLiteral("Optionen:\n"),
                           QStringLiteral("Nur Ausgaben."), QStringLiteral("Diese Hilfe anzeigen.")}
            << QString();
        QTest::newRow("a command used wrongly")
            << QStringList{QStringLiteral("rename")} << 64 << QStringList()
            << QStringLiteral("sonalyn rename: braucht NAME und NEW-NAME\nSiehe „sonalyn rename --help“.\n");
        QTest::newRow("a command's unknown option")
            << QStringList{QStringLiteral("list"), QStringLiteral("--bogus")} << 64 << QStringList()
            << QStringLiteral("sonalyn list: unbekannte Option --bogus\nSiehe „sonalyn list --help“.\n");
    }
    void answersInTheUsersLanguage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QStringList, output);
        QFETCH(QString, error);
        TestHome home;
        // Unlike in answersHelpAndVersion, a store exists here, so the check at the end is that it
        // stays as it was, not that none appears.
        seedSettings(home);
        const auto before = snapshot(home.storeDir());
        QProcess app;
        QProcessEnvironment env = environmentFor(home);
        // LC_ALL and LC_MESSAGES outrank LANG, so an inherited value could bring back another
        // language. QT_QPA_PLATFORM is removed because environmentFor has just set it, and this
        // test is to run without a platform that needs no display.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LC_ALL", "LC_MESSAGES"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
        env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("de"));
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(SONALYN_BINARY), arguments);
        QVERIFY(app.waitForFinished(30000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), status);
        // The child was given a UTF-8 locale and prints umlauts and German quotation marks, so its
        // output is read as UTF-8 whatever the locale of the test itself.
        const QString out = QString::fromUtf8(app.readAllStandardOutput());
        // Each part is looked for only behind the end of the one before, which makes the order
        // count. "Optionen:\n" has 10 characters: found at 300, it moves `from` to 310, and a part
        // that occurs only before 310 gives -1 and fails. Rows with an empty list skip the loop
        // and leave the output unchecked.
        qsizetype from = 0;
        for (const QString &part : output) {
            const qsizetype at = out.indexOf(part, from);
            QVERIFY2(at >= 0, qPrintable(QStringLiteral("no %1 after %2 in:\n%3").arg(part).arg(from).arg(out)));
            from = at + part.size();
        }
        // Compared even when nothing is expected, so for the help rows a single stray warning on
        // standard error is a failure.
        QCOMPARE(QString::fromUtf8(app.readAllStandardError()), error);
        QCOMPARE(snapshot(home.storeDir()), before);
    }

    void refusesAStoreItCannotRead()
    {
        TestHome home;
        // The settings box is built by hand: a frame with the key "k" followed by the byte 0x0e,
        // which the program is expected to refuse.
        seedSettings(home, {}, handFrame(textKey("k") + "\x0e"));
        // Two full runs on the same store. The first must leave the box byte for byte as it was,
        // and the second must then meet the same refusal, this time checked for the file's name.
        expectRefusal(home, QStringLiteral("Sonalyn could not start: "));
        expectRefusal(home, QStringLiteral("settings.dolm"));
        // The refusal comes before the first log line, so the user learns of it from standard
        // error alone.
        QVERIFY(logText(home).isEmpty());
    }

    // Files where folders should be (root ignores permissions, so these are
    // what makes a path unusable here): a clear refusal, nothing overwritten.
    void refusesAHostileStore_data()
    {
        // `folder` is the name in the store that gets a folder in place of a file, and `reason` is
        // what the error must contain, here the same name, so that the user can find the culprit.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("reason");
        QTest::newRow("box file is a folder") << QStringLiteral("settings.dolm") << QStringLiteral("settings.dolm");
        QTest::newRow("lock file is a folder") << QStringLiteral("settings.lock") << QStringLiteral("settings.lock");
        QTest::newRow("second box is a folder")
            << QStringLiteral("devicenames.dolm") << QStringLiteral("devicenames.dolm");
    }
    void refusesAHostileStore()
    {
        QFETCH(QString, folder);
        QFETCH(QString, reason);
        TestHome home;
        // For settings.dolm nothing is seeded, which leaves the path free: mkpath can't make a
        // folder where a file lies. It makes the store folder along the way if that isn't there
        // yet.
        if (folder != QLatin1String("settings.dolm"))
            seedSettings(home);
        QDir().mkpath(home.storeDir() + QLatin1Char('/') + folder);
        // A file inside keeps the folder from being removed as an empty one or replaced by a
        // rename. snapshot passes over folders, so expectRefusal wouldn't notice its loss, and it
        // is read back separately below.
        writeFile(home.storeDir() + QLatin1Char('/') + folder + QStringLiteral("/keep"), "untouched");
        expectRefusal(home, reason);
        QCOMPARE(readAll(home.storeDir() + QLatin1Char('/') + folder + QStringLiteral("/keep")),
                 QByteArray("untouched"));
    }

    // As a user who may not write the store folder (root ignores the bits,
    // so the program runs as nobody here).
    void refusesAStoreItMayNotWrite()
    {
        // Only root can switch to another user, and findExecutable gives an empty string when
        // setpriv isn't installed. The test then counts as skipped, not as failed.
        if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("needs root and setpriv to run the program as another user");
        TestHome home;
        seedSettings(home);
        // Mode 0755: others may enter and read but not write. All three folders need it, because
        // without the right to pass through the upper ones the program couldn't reach the store at
        // all, and the refusal would have another cause than the one tested.
        for (const QString &dir : QStringList{home.path(), home.path() + QStringLiteral("/Documents"), home.storeDir()})
            QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                           QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        const auto before = snapshot(home.storeDir());
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir::tempPath());
        app.setProcessEnvironment(env);
        // setpriv changes the user and then becomes the given program, so the exit code and the
        // error text read below are Sonalyn's own. Clearing the groups keeps root's memberships
        // from granting any access.
        app.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                              QStringLiteral("--clear-groups"), QStringLiteral(SONALYN_BINARY)});
        QVERIFY(app.waitForFinished(30000));
        QCOMPARE(app.exitCode(), 1);
        QVERIFY(QString::fromLocal8Bit(app.readAllStandardError()).contains(QStringLiteral("Sonalyn could not start")));
        QCOMPARE(snapshot(home.storeDir()), before);
        // snapshot leaves lock files out, so this one is looked for by name.
        QVERIFY(!QFileInfo::exists(home.storeDir() + QStringLiteral("/settings.lock")));
    }

    void refusesADocumentsPathThatIsNotAFolder()
    {
        TestHome home;
        // Nothing is seeded, since the store needs a Documents folder and this file takes its
        // place.
        writeFile(home.path() + QStringLiteral("/Documents"), "a file");
        const QByteArray before = readAll(home.path() + QStringLiteral("/Documents"));
        QScopedPointer<QProcess> app(startSonalyn(home, nullptr));
        QVERIFY(app->waitForFinished(30000));
        // Any status but 0 will do here; the message below tells the refusal apart from other
        // failures.
        QVERIFY(app->exitCode() != 0);
        QVERIFY(
            QString::fromLocal8Bit(app->readAllStandardError()).contains(QStringLiteral("Sonalyn could not start")));
        QCOMPARE(readAll(home.path() + QStringLiteral("/Documents")), before);
    }

    // A command handed to a copy that has just started, while its first
    // listing is still under way (the system answers it slowly), gets that
    // listing's devices: it waits for it instead of listing again, which
    // the system may by then answer otherwise (here it fails).
    void aCommandDuringTheFirstListingGetsItsDevices()
    {
        TestHome home;
        seedSettings(home);
        StandInProfiler profiler;
        // Set before the program starts, because it asks for its first listing on its own during
        // start-up.
        profiler.setReport(StandInProfiler::outputs({QStringLiteral("Desk Speakers"), QStringLiteral("HDMI")}));
        profiler.setSlow(1.5);
        QScopedPointer<QProcess> app(startSonalyn(home, nullptr));
        // Listening comes before the first listing starts.
        QTRY_VERIFY_WITH_TIMEOUT(profiler.slowAnswerUnderWay(), 30000);
        // From here on a fresh listing would be quick, empty and failing. The switch has to wait
        // until the slow answer is under way, or the first listing itself would get the failure.
        // If the command made its own listing, it couldn't print the two devices.
        profiler.setSlow(0);
        profiler.setReport({});
        profiler.setExitCode(1);
        // Started in the same home, so it finds the running copy and hands the command over.
        QScopedPointer<QProcess> command(startSonalyn(home, nullptr, {QStringLiteral("list")}));
        QVERIFY(command->waitForFinished(30000));
        const QString out = QString::fromUtf8(command->readAllStandardOutput());
        QVERIFY2(command->exitCode() == 0, qPrintable(QString::fromUtf8(command->readAllStandardError())));
        // The tab after each name shows that the name ends there, so "HDMI 2" wouldn't pass for
        // "HDMI".
        for (const QString &name : {QStringLiteral("Desk Speakers\t"), QStringLiteral("HDMI\t")})
            QVERIFY2(out.contains(name), qPrintable(out));
        // The two are the devices of the slow report, so the running copy did finish its first
        // listing with them.
        QVERIFY(logText(home).contains(QStringLiteral("[AudioDevicesNotifier] Loaded 2 devices")));
        QCOMPARE(app->state(), QProcess::Running); // it answered as the running copy
        app->kill();
        app->waitForFinished();
    }

#ifdef Q_OS_LINUX
    // Without system_profiler on PATH, the program asks the sound server.
    void listsTheSoundServersDevices()
    {
        TestHome home;
        seedSettings(home);
        PrivateSoundServer server;
        const QString failure = server.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // Both devices are loaded before the program starts, so its first listing already meets
        // them. A negative result means that the server didn't load the device.
        QVERIFY(server.loadSink(QStringLiteral("sonalyn_test_speakers"), QStringLiteral("Speakers")) >= 0);
        QVERIFY(server.loadSource(QStringLiteral("sonalyn_test_mic"), QStringLiteral("Mic")) >= 0);
        // Declared after `home` and `server`, so it is destroyed before them: when a check fails
        // early, the program is killed while its files and its server still exist.
        QProcess app;
        startOnSoundServer(app, home, server);
        // One sink and one source make 2. PulseAudio gives each sink a monitor source as well, and
        // counting that would make 3. The wait is for the end of the listing, so the enumeration's
        // own line can be checked below without another wait.
        QTRY_VERIFY_WITH_TIMEOUT(logText(home).contains(QStringLiteral("[AudioDevicesNotifier] Loaded 2 devices")),
                                 30000);
        QVERIFY(logText(home).contains(QStringLiteral("Found 2 Linux audio device(s) via the sound server")));
        app.kill();
        app.waitForFinished();
    }

    // The sound server's client library is loaded only when asked for: a
    // copy that can't be loaded, or lacks what the program calls, leaves the
    // placeholders and says why, while the program runs on.
    void runsOnWithoutTheSoundServerLibrary_data()
    {
        // `standIn` holds the bytes to be put in place of the client library, and `reason` the
        // start of the expected explanation.
        QTest::addColumn<QByteArray>("standIn");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not a library") << QByteArray("not a library\n")
                                       << QStringLiteral("The sound server client library could not be loaded: ");
        // This one does load, and the failure comes only when a function is looked up. The text
        // stops at "pa_", the prefix of libpulse's functions, so it doesn't matter which is missed
        // first.
        QTest::newRow("a library without its functions") << readAll(QStringLiteral(SONALYN_STAND_IN_PULSE))
                                                         << QStringLiteral("The sound server client library lacks pa_");
    }

    void runsOnWithoutTheSoundServerLibrary()
    {
        QFETCH(QByteArray, standIn);
        QFETCH(QString, reason);
        QVERIFY(!standIn.isEmpty());
        TestHome home;
        seedSettings(home);
        PrivateSoundServer server; // what the real library would list
        const QString failure = server.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(server.loadSink(QStringLiteral("sonalyn_test_speakers"), QStringLiteral("Speakers")) >= 0);
        const QString libraries = home.path() + QStringLiteral("/lib");
        QVERIFY(writeFile(libraries + QStringLiteral("/libpulse.so.0"), standIn));
        QProcess app;
        startOnSoundServer(app, home, server, libraries);
        QTRY_VERIFY_WITH_TIMEOUT(logText(home).contains(QStringLiteral("[AudioDevicesNotifier] Loaded 0 devices")),
                                 30000);
        const QString log = logText(home);
        // The reason follows the bar on the same line, so joining the two checks that this very
        // error carries it.
        const QStringList lines{QStringLiteral("[ERROR] [AudioDeviceService] Sound server enumeration failed | ") +
                                reason};
        for (const QString &line : lines)
            QVERIFY2(log.contains(line), qPrintable(log));
        QCOMPARE(app.state(), QProcess::Running);
        app.kill();
        app.waitForFinished();
    }

    // Never starts a sound server. The user's client configuration turns
    // autospawn on and names a stand-in daemon that leaves a mark; with no
    // server running, the program falls back to the placeholders and the
    // mark stays absent, while pactl, as a check of the trap, leaves it.
    // libpulse never autospawns for root, so as root both run as nobody.
    void neverStartsASoundServer()
    {
        TestHome home;
        seedSettings(home);
        const QString runtime = home.path() + QStringLiteral("/runtime");
        const QString mark = home.path() + QStringLiteral("/spawned");
        const QString daemon = home.path() + QStringLiteral("/stand-in-daemon");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The script only writes its arguments to the mark and ends, so it never serves anyone.
        // The single quotes keep a path with spaces in one piece. Without the execute right set
        // below it couldn't be run, and the trap would stay silent.
        QVERIFY(writeFile(daemon, "#!/bin/sh\necho \"$@\" > '" + mark.toUtf8() + "'\n"));
        QFile::setPermissions(daemon, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                          QFile::ExeOther);
        // libpulse reads this file from the user's configuration folder, which is why `start`
        // removes XDG_CONFIG_HOME and PULSE_CLIENTCONFIG: either could point it elsewhere.
        QVERIFY(writeFile(home.path() + QStringLiteral("/.config/pulse/client.conf"),
                          "autospawn = yes\ndaemon-binary = " + daemon.toUtf8() + "\n"));

        const bool root = ::geteuid() == 0;
        if (root) {
            // As root a missing setpriv is a failure and not a skip, unlike in
            // refusesAStoreItMayNotWrite.
            QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty(), "setpriv is needed as root");
            // Hands the whole home to nobody, who must be able to write the logs and the mark, and
            // libpulse wants the runtime folder to belong to the user it runs as. It has to follow
            // the last file written above. The iterator doesn't yield the top folder, so that is
            // changed first, and QDir::Hidden is needed to reach .config.
            QVERIFY(::chown(QFile::encodeName(home.path()).constData(), 65534, 65534) == 0);
            QDirIterator it(home.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                QVERIFY(::chown(QFile::encodeName(it.next()).constData(), 65534, 65534) == 0);
        }
        // The program and pactl both go through here, so the later check of the trap holds for the
        // very surroundings the program had. PULSE_SERVER could name another server, and DISPLAY
        // could lead libpulse to one announced on the X server.
        auto start = [&](QProcess &process, const QString &program, const QStringList &arguments) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("HOME"), home.path());
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
            env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
            for (const char *name :
                 {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "PULSE_SERVER", "PULSE_CLIENTCONFIG", "DISPLAY"})
                env.remove(QLatin1String(name));
            process.setProcessEnvironment(env);
            // setpriv takes its own options first, then the program with its arguments: for pactl
            // the line ends in "--clear-groups pactl info".
            if (root)
                process.start(QStringLiteral("setpriv"),
                              QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                          QStringLiteral("--clear-groups"), program} +
                                  arguments);
            else
                process.start(program, arguments);
        };

        QProcess app;
        start(app, QStringLiteral(SONALYN_BINARY), {});
        // The attempt to reach a server is over once this is logged. Looking for the mark any
        // earlier could find it absent just because nothing had been tried yet.
        QTRY_VERIFY_WITH_TIMEOUT(logText(home).contains(QStringLiteral("[AudioDevicesNotifier] Loaded 0 devices")),
                                 30000);
        const QString log = logText(home);
        // Both lines together show that the program did turn to the sound server and failed;
        // without them an absent mark would prove nothing.
        for (const QString &line :
             {QStringLiteral("[INFO] [AudioDeviceService] Enumerating Linux audio devices via the sound server"),
              QStringLiteral("[ERROR] [AudioDeviceService] Sound server enumeration failed | ")})
            QVERIFY2(log.contains(line), qPrintable(log));
        app.kill();
        app.waitForFinished();
        // Must come before pactl runs, which leaves the mark on purpose. The second path is the
        // socket that a PulseAudio server opens in its runtime folder.
        QVERIFY(!QFileInfo::exists(mark));
        QVERIFY(!QFileInfo::exists(runtime + QStringLiteral("/pulse/native")));

        QProcess pactl;
        start(pactl, QStringLiteral("pactl"), {QStringLiteral("info")});
        QVERIFY(pactl.waitForFinished(30000));
        // The daemon is a process of its own and may write the mark a moment after pactl has
        // ended, hence the polling.
        QTRY_VERIFY2(QFileInfo::exists(mark), "pactl did not autospawn: the trap is not set");
    }
#endif
};

// A QCoreApplication is enough, as the windows belong to the child processes. The .moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstSonalynProcess)
#include "tst_SonalynProcess.moc"
