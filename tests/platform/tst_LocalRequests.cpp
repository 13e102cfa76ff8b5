#include "platform/LocalRequests.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

using namespace std::chrono_literals;

namespace {

// The asking side blocks, as a second copy does; the server needs this
// thread's event loop meanwhile.
std::optional<QByteArray> askFromAnotherThread(const QString &path, const QByteArray &request)
{
    std::optional<QByteArray> answer;
    std::atomic<bool> done{false};
    std::thread asker([&] {
        answer = askLocalServer(path, request, 5s);
        done = true;
    });
    while (!done)
        QTest::qWait(5);
    asker.join();
    return answer;
}

int connectRaw(const QString &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

class TstLocalRequests : public QObject
{
    Q_OBJECT

private slots:
    void answersWholeRequestsAndOutlivesOddPeers()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.sock"));
        QVERIFY(!askLocalServer(path, "ping\n", 1s)); // nobody there: at once
        {
            QFile left(path); // what a copy that crashed leaves behind
            QVERIFY(left.open(QIODevice::WriteOnly));
        }
        QList<QByteArray> heard;
        {
            LocalRequestServer server;
            QVERIFY(server.listen(path, [&](const QByteArray &request) {
                heard << request;
                return request == "ping\n" ? QByteArray("pong\n") : QByteArray();
            }));
            QCOMPARE(QFile::permissions(path) &
                         ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                     QFile::Permissions());
            // A peer that says nothing, and one that sends a line without end
            // longer than any request: neither holds up the next.
            const int silent = connectRaw(path);
            QVERIFY(silent >= 0);
            const int flooding = connectRaw(path);
            const QByteArray flood(500, 'x');
            QCOMPARE(::send(flooding, flood.constData(), size_t(flood.size()), MSG_NOSIGNAL), flood.size());

            QCOMPARE(askFromAnotherThread(path, "ping\n"), std::optional<QByteArray>("pong\n"));
            QCOMPARE(askFromAnotherThread(path, "other\n"), std::nullopt); // no answer, the line is dropped
            QCOMPARE(heard, QList<QByteArray>({"ping\n", "other\n"}));
            ::close(silent);
            ::close(flooding);
        }
        QVERIFY(!QFile::exists(path)); // the server took its file with it
        QVERIFY(!askLocalServer(path, "ping\n", 1s));
    }

    // Once it stops listening, a new peer can't connect (and hears so at
    // once, having reached no one), while one that connected before is still
    // heard and answered, and counted until then.
    void stopsListeningYetAnswersThoseWhoCame()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.sock"));
        QList<LocalRequestServer::Reply> waiting;
        LocalRequestServer server;
        QVERIFY(server.listenLater(path, [&](const QByteArray &request, const LocalRequestServer::Reply &reply) {
            QCOMPARE(request, QByteArray("ping\n"));
            waiting << reply;
        }));
        const int early = connectRaw(path);
        QVERIFY(early >= 0);
        QCOMPARE(::send(early, "ping\n", 5, MSG_NOSIGNAL), 5);
        server.stopListening();
        QVERIFY(!QFile::exists(path));
        bool reached = true;
        QCOMPARE(askLocalServer(path, "ping\n", 1s, &reached), std::nullopt);
        QVERIFY(!reached);
        QVERIFY(server.hasPeers()); // the early one, taken from the queue by this question
        QTRY_COMPARE(waiting.size(), 1);
        QVERIFY(server.hasPeers());
        waiting.first()("pong\n");
        char answer[16] = {};
        QCOMPARE(::recv(early, answer, sizeof(answer), 0), 5);
        QCOMPARE(QByteArray(answer), QByteArray("pong\n"));
        ::close(early);
        QTRY_VERIFY(!server.hasPeers());
    }

    // Another user gets nothing, even where the file's mode would let them
    // in: the peer itself is checked. Needs root, to be someone else.
    void dropsPeersOfAnotherUser()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to connect as another user");
        QTemporaryDir dir;
        QVERIFY(QFile::setPermissions(dir.path(), QFile::Permissions(0x7777)));
        const QString path = dir.filePath(QStringLiteral("s.sock"));
        int heard = 0;
        LocalRequestServer server;
        QVERIFY(server.listen(path, [&](const QByteArray &) {
            ++heard;
            return QByteArray("pong\n");
        }));
        QVERIFY(QFile::setPermissions(path, QFile::Permissions(0x7777)));
        QProcess other;
        other.start(QStringLiteral("setpriv"),
                    {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                     QStringLiteral("/usr/bin/python3"), QStringLiteral("-c"),
                     QStringLiteral("import socket, sys\n"
                                    "s = socket.socket(socket.AF_UNIX)\n"
                                    "s.connect(sys.argv[1])\n"
                                    "s.settimeout(5)\n"
                                    "try:\n"
                                    "    s.sendall(b'ping\\n')\n"
                                    "    print(repr(s.recv(64)))\n"
                                    "except ConnectionResetError:\n"
                                    "    print(repr(b''))\n"),
                     path});
        QVERIFY(other.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(other.state(), QProcess::NotRunning, 10000);
        QVERIFY2(other.exitCode() == 0, other.readAllStandardError().constData()); // connected, then closed on
        QCOMPARE(other.readAllStandardOutput().trimmed(), QByteArray("b''"));
        QCOMPARE(heard, 0);
    }

    // A path the socket can't have (a folder there, or longer than a socket
    // address holds) is a refusal, not a crash.
    void refusesPathsItCannotUse()
    {
        QTemporaryDir dir;
        LocalRequestServer folder;
        QVERIFY(!folder.listen(dir.path(), {}));
        QVERIFY(QFileInfo(dir.path()).isDir());
        LocalRequestServer tooLong;
        QVERIFY(!tooLong.listen(dir.filePath(QString(200, QLatin1Char('s'))), {}));
        QVERIFY(!askLocalServer(dir.filePath(QString(200, QLatin1Char('s'))), "ping\n", 1s));
    }
};

QTEST_GUILESS_MAIN(TstLocalRequests)
#include "tst_LocalRequests.moc"
