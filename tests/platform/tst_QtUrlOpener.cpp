/*
 * Asks QtUrlOpener whether a link has a handler while a scripted xdg-mime gives the answers. init
 * puts the temporary folder first on PATH and cleanup puts the old value back; in between, a test
 * writes its script and then runs the coroutine with QCoro::waitFor, which keeps the event loop
 * turning. A missing, failing or hanging lookup has to end in a plain no.
 */
#include "platform/QtUrlOpener.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <csignal>

// can-open asks the desktop's MIME defaults; a stand-in xdg-mime answers here.
// Nothing is ever opened: that would start a real browser.
class TstQtUrlOpener : public QObject
{
    Q_OBJECT

    QTemporaryDir _bin;
    QByteArray _path;

    // The folder outlives a single test, so each call replaces the script of the one before.
    // Without the execute permission the script could not be started.
    void standIn(const QByteArray &script)
    {
        const QString file = _bin.path() + QStringLiteral("/xdg-mime");
        writeFile(file, "#!/bin/sh\n" + script);
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

private slots:
    void init()
    {
        _path = qgetenv("PATH");
        // The old folders stay behind the new one because the scripts themselves call tools such
        // as dirname and sleep.
        qputenv("PATH", _bin.path().toLocal8Bit() + ':' + _path);
    }
    void cleanup() { qputenv("PATH", _path); }

    void canOpen_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("expected");
        // The tests are chained, so for an https link the second one fails, nothing is printed and
        // the script exits with an error.
        const QByteArray handler = "[ \"$1 $2\" = 'query default' ] && [ \"$3\" = x-scheme-handler/mailto ] && "
                                   "echo thunderbird.desktop\n";
        QTest::newRow("handled") << handler << QStringLiteral("mailto:support@nimbrel.com") << true;
        QTest::newRow("no handler") << handler << QStringLiteral("https://nimbrel.com") << false;
        QTest::newRow("failing") << QByteArray("exit 3\n") << QStringLiteral("mailto:x@y.z") << false;
        QTest::newRow("no scheme") << handler << QStringLiteral("just text") << false;
    }
    void canOpen()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, url);
        QFETCH(bool, expected);
        standIn(script);
        QtUrlOpener opener;
        QCOMPARE(QCoro::waitFor(opener.canOpen(QUrl(url))), expected);
    }

    void noLookupToolMeansNo()
    {
        qputenv("PATH", "/nonexistent");
        QtUrlOpener opener;
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!QCoro::waitFor(opener.canOpen(QUrl(QStringLiteral("https://nimbrel.com")))));
        QVERIFY(timer.elapsed() < 4000);
    }

    // A lookup that never answers: no after its limit, with the loop kept
    // running meanwhile (the window stays responsive), and the stand-in gone.
    void aHangingLookupMeansNoAtTheLimit()
    {
        // exec turns the shell into sleep under the same process id, so the number written to the
        // file is that of the process left hanging.
        standIn("echo $$ > \"$(dirname \"$0\")/pid\"\nexec sleep 30\n");
        QtUrlOpener opener(std::chrono::milliseconds(500));
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
        ticker.start(50);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!QCoro::waitFor(opener.canOpen(QUrl(QStringLiteral("mailto:x@y.z")))));
        // The lower bound leaves the 500 ms timer a little slack; the upper one is far below the
        // 30 seconds of the sleep.
        QVERIFY(timer.elapsed() >= 450 && timer.elapsed() < 5000);
        QVERIFY2(ticks >= 5, "the event loop stood still during the lookup");
        const qint64 pid = readAll(_bin.path() + QStringLiteral("/pid")).trimmed().toLongLong();
        QVERIFY(pid > 0);
        // Signal 0 delivers nothing and only asks whether the process exists. An ended process
        // still counts until it is reaped, hence the retries.
        QTRY_VERIFY(::kill(pid_t(pid), 0) != 0);
    }
};

QTEST_MAIN(TstQtUrlOpener)
#include "tst_QtUrlOpener.moc"
