#include "platform/LocalRequests.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr qsizetype MaxRequest = 64 * 1024;      // a command with its names, or "show" with a token
constexpr qsizetype MaxAnswer = 4 * 1024 * 1024; // a command's whole output
constexpr qsizetype ChunkSize = 4096;
constexpr int PeerTimeLimitMs = 2000;    // a peer that says nothing is dropped
constexpr int AnswerTimeLimitMs = 30000; // the work a request asks for (a test sound) is bounded on its own

std::optional<sockaddr_un> addressOf(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    if (name.isEmpty() || size_t(name.size()) >= sizeof(address.sun_path))
        return std::nullopt;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return address;
}

#ifndef MSG_NOSIGNAL
#define MSG_NOSIGNAL 0 // macOS: SO_NOSIGPIPE on the socket instead
#endif

// A peer that went away makes a write fail, not end the program.
void noSignalOnWrite([[maybe_unused]] int fd)
{
#ifdef SO_NOSIGPIPE
    const int on = 1;
    (void)::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof(on));
#endif
}

int newSocket()
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd >= 0) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        noSignalOnWrite(fd);
    }
    return fd;
}

bool sameUser(int fd)
{
#ifdef SO_PEERCRED
    ucred peer{};
    socklen_t size = sizeof(peer);
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
#else
    uid_t uid = 0;
    gid_t gid = 0;
    return ::getpeereid(fd, &uid, &gid) == 0 && uid == ::geteuid();
#endif
}

// One accepted peer: reads its line, answers, and goes.
class Peer final : public QObject
{
public:
    Peer(int fd, LocalRequestServer::LaterAnswer answer, QObject *parent)
        : QObject(parent)
        , _fd(fd)
        , _answer(std::move(answer))
        , _notifier(fd, QSocketNotifier::Read, this)
    {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        noSignalOnWrite(fd);
        connect(&_notifier, &QSocketNotifier::activated, this, &Peer::_read);
        _limit.setSingleShot(true);
        connect(&_limit, &QTimer::timeout, this, &QObject::deleteLater);
        _limit.start(PeerTimeLimitMs);
    }
    ~Peer() override
    {
        _notifier.setEnabled(false);
        ::close(_fd);
    }

private:
    void _read()
    {
        char buffer[ChunkSize];
        const ssize_t got = ::recv(_fd, buffer, sizeof(buffer), 0);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (got > 0)
            _line.append(buffer, got);
        const qsizetype end = _line.indexOf('\n');
        if (got > 0 && end < 0 && _line.size() < MaxRequest)
            return; // the rest of the line is still coming
        _notifier.setEnabled(false);
        if (end < 0 || !_answer) {
            deleteLater();
            return;
        }
        // The peer lives until the answer is sent or its time is up.
        _limit.start(AnswerTimeLimitMs);
        _answer(_line.left(end + 1), [self = QPointer<Peer>(this)](const QByteArray &reply) {
            if (!self)
                return;
            if (!reply.isEmpty())
                self->_send(reply.left(MaxAnswer));
            self->deleteLater();
        });
    }

    // The whole answer, however long, within the peer's time: a peer that
    // stops reading can't hold up the event loop for longer.
    void _send(const QByteArray &reply)
    {
        QElapsedTimer timer;
        timer.start();
        qsizetype sent = 0;
        while (sent < reply.size() && timer.elapsed() < PeerTimeLimitMs) {
            const ssize_t n = ::send(_fd, reply.constData() + sent, size_t(reply.size() - sent), MSG_NOSIGNAL);
            if (n > 0) {
                sent += n;
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return;
            pollfd p{_fd, POLLOUT, 0};
            (void)::poll(&p, 1, int(PeerTimeLimitMs - timer.elapsed()));
        }
    }

    int _fd;
    LocalRequestServer::LaterAnswer _answer;
    QSocketNotifier _notifier;
    QTimer _limit;
    QByteArray _line;
};

} // namespace

LocalRequestServer::LocalRequestServer(QObject *parent)
    : QObject(parent)
{}

LocalRequestServer::~LocalRequestServer()
{
    if (_fd < 0)
        return;
    _notifier->setEnabled(false);
    ::close(_fd);
    if (!_path.isEmpty())
        QFile::remove(_path);
}

bool LocalRequestServer::listen(const QString &path, Answer answer)
{
    if (!answer)
        return listenLater(path, LaterAnswer());
    return listenLater(
        path, [answer = std::move(answer)](const QByteArray &request, const Reply &reply) { reply(answer(request)); });
}

bool LocalRequestServer::listenLater(const QString &path, LaterAnswer answer)
{
    const auto address = addressOf(path);
    if (!address || _fd >= 0)
        return false;
    const int fd = newSocket();
    if (fd < 0)
        return false;
    ::unlink(address->sun_path);
    // Only its user may connect: the file's mode says so (Linux makes the file
    // with the socket's own mode; elsewhere it is set right after), and each
    // peer is checked as well.
    (void)::fchmod(fd, S_IRUSR | S_IWUSR);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&*address), sizeof(*address)) != 0 ||
        ::chmod(address->sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    _fd = fd;
    _path = path;
    _answer = std::move(answer);
    _notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(_notifier, &QSocketNotifier::activated, this, &LocalRequestServer::_accept);
    return true;
}

void LocalRequestServer::_accept()
{
    for (;;) {
        const int peer = ::accept(_fd, nullptr, nullptr);
        if (peer < 0 && (errno == EMFILE || errno == ENFILE)) {
            // Out of descriptors: the waiting peer would wake this at once,
            // again and again. Listen again in a while.
            _notifier->setEnabled(false);
            QTimer::singleShot(1000, _notifier, [n = _notifier] { n->setEnabled(true); });
            return;
        }
        if (peer < 0)
            return;
        ::fcntl(peer, F_SETFD, FD_CLOEXEC);
        if (!sameUser(peer)) {
            ::close(peer);
            continue;
        }
        ++_peers;
        connect(new Peer(peer, _answer, this), &QObject::destroyed, this, [this] { --_peers; });
    }
}

void LocalRequestServer::stopListening()
{
    if (_fd < 0 || _path.isEmpty())
        return;
    QFile::remove(_path);
    _path.clear();
}

bool LocalRequestServer::hasPeers()
{
    if (_fd >= 0 && _notifier->isEnabled()) // not while out of descriptors
        _accept();
    return _peers > 0;
}

std::optional<QByteArray> askLocalServer(const QString &path, const QByteArray &request, std::chrono::milliseconds wait,
                                         bool *reached)
{
    if (reached)
        *reached = false;
    const auto address = addressOf(path);
    if (!address)
        return std::nullopt;
    const int fd = newSocket();
    if (fd < 0)
        return std::nullopt;
    QElapsedTimer timer;
    timer.start();
    auto left = [&] { return int(std::max<qint64>(0, wait.count() - timer.elapsed())); };
    QByteArray line;
    // A local connect either reaches a listening server at once or fails.
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr *>(&*address), sizeof(*address)) == 0;
    if (reached)
        *reached = connected;
    bool ok = connected && ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) == request.size();
    while (ok && !line.contains('\n') && line.size() < MaxAnswer) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, left());
        if (ready < 0 && errno == EINTR)
            continue;
        char buffer[ChunkSize];
        const ssize_t got = ready > 0 ? ::recv(fd, buffer, sizeof(buffer), 0) : -1;
        ok = got > 0;
        if (ok)
            line.append(buffer, got);
    }
    ::close(fd);
    const qsizetype end = line.indexOf('\n');
    if (end < 0)
        return std::nullopt;
    return line.left(end + 1);
}
