#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {
const QByteArray Request = "show\n";
const QByteArray Acknowledgement = "ok\n";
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
    const QByteArray hash =
        QCryptographicHash::hash(QDir::cleanPath(storeDirectory).toUtf8(), QCryptographicHash::Sha256);
    return dir + QStringLiteral("/sonalyn-") + QString::fromLatin1(hash.toHex().left(16)) + QStringLiteral(".sock");
}

bool SingleInstance::listen(const QString &storeDirectory, std::function<void()> onShow)
{
    const QString name = socketName(storeDirectory);
    _server = new QLocalServer(this);
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    // Holding the store's lock makes this the only copy: a socket left by a
    // copy that crashed can go.
    QLocalServer::removeServer(name);
    if (!_server->listen(name))
        return false;
    connect(_server, &QLocalServer::newConnection, this, [this, onShow = std::move(onShow)] {
        while (QLocalSocket *socket = _server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, socket, [socket, onShow] {
                if (!socket->canReadLine())
                    return;
                if (socket->readLine(64) == Request) {
                    if (onShow)
                        onShow();
                    socket->write(Acknowledgement);
                    socket->flush();
                }
                socket->disconnectFromServer();
            });
        }
    });
    return true;
}

bool SingleInstance::askToShow(const QString &storeDirectory, std::chrono::milliseconds wait)
{
    QElapsedTimer timer;
    timer.start();
    auto left = [&] { return int(std::max<qint64>(0, wait.count() - timer.elapsed())); };
    QLocalSocket socket;
    socket.connectToServer(socketName(storeDirectory));
    if (!socket.waitForConnected(left()))
        return false;
    socket.write(Request);
    if (!socket.waitForBytesWritten(left()))
        return false;
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(left()))
            return false;
    return socket.readLine(64) == Acknowledgement;
}
