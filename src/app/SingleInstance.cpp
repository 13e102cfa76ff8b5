/*
 * Carries one-line requests between copies of the program over a local socket whose path both
 * sides derive from the store's folder. The running copy calls listen, which sorts each request
 * into a command or a "show" and hands it to a handler; the asking copy calls askToShow and turns
 * the reply line into an Answer. Requests handed out and not yet answered are counted, and finish
 * turns new ones away and gives that count a limited time to reach zero before it closes the
 * server.
 */
#include "app/SingleInstance.h"

#include "app/Commands.h"
#include "platform/LocalRequests.h"
#ifdef Q_OS_LINUX
#include "platform/DesktopActivation.h"
#endif

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <memory>
#include <utility>

namespace {
const QByteArray Request = "show";
const QByteArray Focused = "ok\n";
const QByteArray Shown = "shown\n";
constexpr qsizetype MaxToken = 400;
constexpr auto PeerWait = std::chrono::seconds(3);

// A token is the desktop's opaque text; anything that could split the line
// or the request is not one.
bool isToken(const QByteArray &text)
{
    if (text.isEmpty() || text.size() > MaxToken)
        return false;
    // Leaves only the visible ASCII characters '!' to '~'. Bytes of a multi-byte UTF-8 character
    // fail too, whether char is signed or not.
    for (const char c : text)
        if (c <= ' ' || c > '~')
            return false;
    return true;
}

// Runs the event loop until `done`, or the deadline has passed.
void runUntil(const std::function<bool()> &done, QDeadlineTimer deadline)
{
    if (done())
        return;
    // Polls every 5 ms while other events keep being handled, which lets pending answers come in;
    // the deadline can be overrun by about a tick.
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    check.start(5);
    loop.exec();
}
} // namespace

SingleInstance::SingleInstance(QObject *parent)
    : QObject(parent)
{}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketName(const QString &storeDirectory)
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    // Cleaning the path first gives "/a/b/" and "/a//b" the same socket. Symbolic links are not
    // resolved, so both copies must name the folder the same way.
    const QByteArray hash =
        QCryptographicHash::hash(QDir::cleanPath(storeDirectory).toUtf8(), QCryptographicHash::Sha256);
    return dir + QStringLiteral("/sonalyn-") + QString::fromLatin1(hash.toHex().left(16)) + QStringLiteral(".sock");
}

bool SingleInstance::listen(const QString &storeDirectory, ShowHandler onShow, CommandHandler onCommand)
{
    // Holding the store's lock makes this the only copy: a socket left by a
    // copy that crashed can go (listen replaces it).
    _server = new LocalRequestServer(this);
    return _server->listenLater(
        socketName(storeDirectory), [this, onShow = std::move(onShow), onCommand = std::move(onCommand)](
                                        const QByteArray &request, const LocalRequestServer::Reply &plainReply) {
            // Parsed before the quitting check because the two kinds are refused differently: a
            // command gets the declined line, a "show" an empty answer.
            const auto arguments = Commands::argumentsOf(request);
            if (_finishing) {
                plainReply(arguments ? Commands::declined().toLine() : QByteArray());
                return;
            }
            // Counted until answered, so that quitting waits for the answer.
            ++_answering;
            // Copies of this function share `sent`, so a handler that answers twice lowers the
            // count once. The QPointer covers an answer that comes after this object is gone.
            const LocalRequestServer::Reply reply = [self = QPointer<SingleInstance>(this), plainReply,
                                                     sent = std::make_shared<bool>(false)](const QByteArray &line) {
                if (std::exchange(*sent, true))
                    return;
                if (self)
                    --self->_answering;
                plainReply(line);
            };
            if (arguments) {
                if (onCommand)
                    onCommand(*arguments, reply);
                else
                    reply({});
                return;
            }
            // "show", or "show TOKEN", on one line.
            const QByteArray line = request.chopped(1);
            // For "show abc" this takes what follows the fifth character, "abc"; for a bare "show"
            // it is empty.
            const QByteArray token = line.mid(Request.size() + 1);
            const bool withToken = line.startsWith(QByteArray(Request + ' ')) && isToken(token);
            if (line != Request && !withToken) {
                reply({});
                return;
            }
            if (!onShow) {
                reply(Shown);
                return;
            }
            onShow(QString::fromLatin1(token), [reply](bool focused) { reply(focused ? Focused : Shown); });
        });
}

void SingleInstance::listenOnSessionBus(const QString &busName, ShowHandler onShow)
{
#ifdef Q_OS_LINUX
    if (_desktopActivation || busName.isEmpty())
        return;
    auto *activation = new DesktopActivation(this);
    _desktopActivation = activation;
    (void)activation->listen(busName, [onShow = std::move(onShow)](const QString &token) {
        if (onShow)
            onShow(token, [](bool) {});
    });
#else
    Q_UNUSED(busName);
    Q_UNUSED(onShow);
#endif
}

void SingleInstance::finish(std::chrono::milliseconds wait)
{
    if (!_server || _finishing)
        return;
    // Set before the event loop runs, or requests arriving meanwhile would keep raising the count
    // being waited on.
    _finishing = true;
    runUntil([this] { return _answering == 0; }, QDeadlineTimer(wait));
    _server->stopListening();
    // A peer that says nothing is dropped within this time.
    runUntil([this] { return !_server->hasPeers(); }, QDeadlineTimer(PeerWait));
    delete _server;
    _server = nullptr;
}

SingleInstance::Answer SingleInstance::askToShow(const QString &storeDirectory, const QString &activationToken,
                                                 std::chrono::milliseconds wait)
{
    QByteArray request = Request;
    // A token that fails the check is left out and the window is still asked for, just without it.
    if (const QByteArray token = activationToken.toUtf8(); isToken(token))
        request += ' ' + token;
    const std::optional<QByteArray> answer = askLocalServer(socketName(storeDirectory), request + '\n', wait);
    // No answer, an empty one and an unknown line all match neither text and end as none.
    if (answer == Focused)
        return Answer::focused;
    if (answer == Shown)
        return Answer::shown;
    return Answer::none;
}
