#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QSocketNotifier;

// One-line requests over a Unix socket that only its own user may use: the
// channel a second copy asks the running one through. Plain sockets rather
// than Qt's local sockets, which come with the whole network stack (several
// milliseconds and more than a megabyte at every start, for five bytes).
class LocalRequestServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LocalRequestServer)

public:
    using Answer = std::function<QByteArray(const QByteArray &request)>;
    // An answer that may come later (from the event loop), within the time
    // a peer is kept: `reply` sends it, once.
    using Reply = std::function<void(const QByteArray &line)>;
    using LaterAnswer = std::function<void(const QByteArray &request, Reply reply)>;

    explicit LocalRequestServer(QObject *parent = nullptr);
    ~LocalRequestServer() override; // closes the socket and removes its file

    // Listens at `path`, replacing a socket file a copy that ended left
    // there. Each peer of another user is dropped unheard; each request (one
    // line, at most 64 KiB) gets `answer`'s line back, and the connection ends.
    bool listen(const QString &path, Answer answer);
    bool listenLater(const QString &path, LaterAnswer answer);

    // Takes no new peer: the socket's file goes, so that a connect fails
    // from now on, while the peers that connected before are still heard
    // and answered (from the event loop).
    void stopListening();
    // Whether a peer is connected and not yet answered or dropped; takes
    // the peers waiting to be accepted first, so that none is left unheard.
    bool hasPeers();

private:
    void _accept();

    int _fd = -1;
    QString _path;
    QSocketNotifier *_notifier = nullptr;
    LaterAnswer _answer;
    int _peers = 0;
};

// Sends `request` (one line) to the server at `path`; its answer line, or
// nothing when there is no server or no answer came within `wait`.
// `reached`: whether a server took the request (it may then have acted on
// it, answer or not).
std::optional<QByteArray> askLocalServer(const QString &path, const QByteArray &request, std::chrono::milliseconds wait,
                                         bool *reached = nullptr);
