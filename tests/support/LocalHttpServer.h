/*
 * Serves canned HTTP responses to a client under test from within the test's own event loop. Each
 * connection's bytes are gathered until the request header is complete; then the target is
 * recorded and the mode decides the reply. The public settings are read at that moment, so a test
 * can change them between requests.
 */
#pragma once

#include <QHostAddress>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

// A small HTTP/1.1 server on 127.0.0.1 that answers every request with the
// response set in it, stays silent, or trickles bytes without end.
class LocalHttpServer final : public QObject
{
    Q_OBJECT

public:
    enum class Mode { answer, silent, trickle };
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    Mode mode = Mode::answer;
    QStringList requests; // request targets, in order

    LocalHttpServer()
    {
        // Port 0 lets the system pick a free port, which baseUrl then reads back.
        _server.listen(QHostAddress::LocalHost, 0);
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = _server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { _read(socket); });
        });
    }

    QUrl baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(_server.serverPort())); }

private:
    void _read(QTcpSocket *socket)
    {
        QByteArray &buffer = _buffers[socket];
        buffer += socket->readAll();
        // A header can arrive in several pieces; wait for the blank line that ends it.
        if (!buffer.contains("\r\n\r\n"))
            return;
        // The second word of the request line: "GET /a?b=1 HTTP/1.1" gives "/a?b=1".
        requests << QString::fromLatin1(buffer.left(buffer.indexOf("\r\n")).split(' ').value(1));
        _buffers.remove(socket);
        if (mode == Mode::silent)
            return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Error") + "\r\n";
        if (!contentType.isEmpty())
            head += "Content-Type: " + contentType + "\r\n";
        if (mode == Mode::trickle) {
            // Without a Content-Length the body ends only when the connection does, so the client
            // keeps waiting for more.
            socket->write(head + "Connection: close\r\n\r\n{\"update_available\": true, \"release_notes\": \"");
            // A child of the socket, so the trickle stops when the socket is deleted.
            auto *timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, [socket] { socket->write("x"); });
            timer->start(50);
            return;
        }
        socket->write(head + "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
                      body);
        connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
            // Large bodies go out in several writes; close only after the last.
            if (socket->bytesToWrite() == 0)
                socket->disconnectFromHost();
        });
    }

    QTcpServer _server;
    QHash<QTcpSocket *, QByteArray> _buffers;
};
