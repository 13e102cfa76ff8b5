#include "app/SingleInstance.h"

#include "platform/LocalRequests.h"

#include <QCryptographicHash>
#include <QDir>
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
    // Holding the store's lock makes this the only copy: a socket left by a
    // copy that crashed can go (listen replaces it).
    _server = new LocalRequestServer(this);
    return _server->listen(socketName(storeDirectory), [onShow = std::move(onShow)](const QByteArray &request) {
        if (request != Request)
            return QByteArray();
        if (onShow)
            onShow();
        return Acknowledgement;
    });
}

bool SingleInstance::askToShow(const QString &storeDirectory, std::chrono::milliseconds wait)
{
    return askLocalServer(socketName(storeDirectory), Request, wait) == Acknowledgement;
}
