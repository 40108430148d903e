/*
 * Answers each connection with one HTTP response, looked up by path in files_, and then closes it,
 * all on the caller's event loop.
 */
#include "release_server.hpp"

#include <QTcpSocket>

namespace veridraft::host::testing {

ReleaseServer::ReleaseServer() {
  // Port 0 lets the system pick a free port, which url() reads back.
  server_.listen(QHostAddress::LocalHost, 0);
  QObject::connect(&server_, &QTcpServer::newConnection, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      // Each socket deletes itself once the client has gone.
      QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        const QByteArray request = socket->peek(8192);
        // Waits until the request headers are complete, peeking so the bytes stay buffered for the
        // next readyRead.
        if (!request.contains("\r\n\r\n")) return;
        socket->readAll();
        const QString path = QString::fromLatin1(request.split(' ').value(1));
        const auto found = files_.constFind(path);
        const QByteArray body = found == files_.constEnd() ? QByteArray{"not found"} : *found;
        socket->write((found == files_.constEnd() ? "HTTP/1.1 404 Not Found\r\n" : "HTTP/1.1 200 OK\r\n") +
                      QByteArray{"Content-Length: "} + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        // Closes once the write is flushed, matching Connection: close.
        socket->disconnectFromHost();
      });
    }
  });
}

QUrl ReleaseServer::url(const QString& path) const {
  return QUrl{QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path)};
}

}  // namespace veridraft::host::testing
