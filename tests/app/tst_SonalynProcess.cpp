// Runs the real program in a prepared HOME, headless.
#include "core/storage/BoxCodec.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <unistd.h>

namespace {

QProcess *startSonalyn(const TestHome &home, QObject *parent)
{
    auto *process = new QProcess(parent);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString runtime = home.path() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"})
        env.remove(QLatin1String(name));
    process->setProcessEnvironment(env);
    process->start(QStringLiteral(SONALYN_BINARY), {});
    return process;
}

// No test may reach the maker's update server.
void storeAutoUpdateOff(const TestHome &home, const QByteArray &extra = {})
{
    writeFile(home.storeDir() + QStringLiteral("/settings.dolm"),
              BoxCodec::encodePut(QStringLiteral("autoUpdate"), false).value() + extra);
}

// The store's data files (the empty lock files aside).
QMap<QString, QByteArray> snapshot(const QString &dir)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, {QStringLiteral("*.dolm"), QStringLiteral("*.dolmc")}, QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path, readAll(path));
    }
    return files;
}

QString logText(const TestHome &home)
{
    QString text;
    QDirIterator it(home.logsDir(), {QStringLiteral("sonalyn-*.log")}, QDir::Files);
    while (it.hasNext())
        text += QString::fromUtf8(readAll(it.next()));
    return text;
}

} // namespace

class TstSonalynProcess : public QObject
{
    Q_OBJECT

    void expectRefusal(const TestHome &home, const QString &reason, int status = 1)
    {
        const auto before = snapshot(home.storeDir());
        QScopedPointer<QProcess> second(startSonalyn(home, nullptr));
        QVERIFY(second->waitForFinished(30000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), status);
        const QString err = QString::fromLocal8Bit(second->readAllStandardError());
        QVERIFY2(err.contains(reason), qPrintable(err));
        QCOMPARE(snapshot(home.storeDir()), before);
    }

private slots:
    void startsWithTheStoreAndTheFirstLogLine()
    {
        TestHome home;
        storeAutoUpdateOff(home);
        QProcess *app = startSonalyn(home, this);
        QTRY_VERIFY_WITH_TIMEOUT(logText(home).contains(QStringLiteral("Sonalyn starting up")), 30000);
        QVERIFY(logText(home).contains(QRegularExpression(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] \\[INFO\\] "
                                                                          "\\[main\\] Sonalyn starting up\\n"))));
        for (const char *name : {"settings.lock", "devicenames.dolm", "devicenames.lock"})
            QVERIFY2(QFileInfo::exists(home.storeDir() + QLatin1Char('/') + QLatin1String(name)), name);
        QCOMPARE(app->state(), QProcess::Running);

        // A second copy is refused by the store while this one runs, changes
        // nothing, and has the running copy show its window instead.
        expectRefusal(home, QStringLiteral("Sonalyn is already running"), 2);
        QCOMPARE(app->state(), QProcess::Running);
        app->kill();
        app->waitForFinished();
    }

    void refusesAStoreItCannotRead()
    {
        TestHome home;
        storeAutoUpdateOff(home, handFrame(textKey("k") + "\x0e"));
        expectRefusal(home, QStringLiteral("Sonalyn could not start: "));
        expectRefusal(home, QStringLiteral("settings.dolm"));
        QVERIFY(logText(home).isEmpty());
    }

    // Files where folders should be (root ignores permissions, so these are
    // what makes a path unusable here): a clear refusal, nothing overwritten.
    void refusesAHostileStore_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("reason");
        QTest::newRow("box file is a folder") << QStringLiteral("settings.dolm") << QStringLiteral("settings.dolm");
        QTest::newRow("lock file is a folder") << QStringLiteral("settings.lock") << QStringLiteral("settings.lock");
        QTest::newRow("second box is a folder") << QStringLiteral("devicenames.dolm")
                                                << QStringLiteral("devicenames.dolm");
    }
    void refusesAHostileStore()
    {
        QFETCH(QString, folder);
        QFETCH(QString, reason);
        TestHome home;
        if (folder != QLatin1String("settings.dolm"))
            storeAutoUpdateOff(home);
        QDir().mkpath(home.storeDir() + QLatin1Char('/') + folder);
        writeFile(home.storeDir() + QLatin1Char('/') + folder + QStringLiteral("/keep"), "untouched");
        expectRefusal(home, reason);
        QCOMPARE(readAll(home.storeDir() + QLatin1Char('/') + folder + QStringLiteral("/keep")), QByteArray("untouched"));
    }

    // As a user who may not write the store folder (root ignores the bits,
    // so the program runs as nobody here).
    void refusesAStoreItMayNotWrite()
    {
        if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("needs root and setpriv to run the program as another user");
        TestHome home;
        storeAutoUpdateOff(home);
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
        app.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                              QStringLiteral("--clear-groups"), QStringLiteral(SONALYN_BINARY)});
        QVERIFY(app.waitForFinished(30000));
        QCOMPARE(app.exitCode(), 1);
        QVERIFY(QString::fromLocal8Bit(app.readAllStandardError()).contains(QStringLiteral("Sonalyn could not start")));
        QCOMPARE(snapshot(home.storeDir()), before);
        QVERIFY(!QFileInfo::exists(home.storeDir() + QStringLiteral("/settings.lock")));
    }

    void refusesADocumentsPathThatIsNotAFolder()
    {
        TestHome home;
        writeFile(home.path() + QStringLiteral("/Documents"), "a file");
        const QByteArray before = readAll(home.path() + QStringLiteral("/Documents"));
        QScopedPointer<QProcess> app(startSonalyn(home, nullptr));
        QVERIFY(app->waitForFinished(30000));
        QVERIFY(app->exitCode() != 0);
        QVERIFY(QString::fromLocal8Bit(app->readAllStandardError()).contains(QStringLiteral("Sonalyn could not start")));
        QCOMPARE(readAll(home.path() + QStringLiteral("/Documents")), before);
    }
};

QTEST_GUILESS_MAIN(TstSonalynProcess)
#include "tst_SonalynProcess.moc"
