/*
 * Keeps one running process per name over a local socket. start first tries to reach an existing
 * server and send it an activate line, and listens under the name itself only when that fails. The
 * listening side answers each activate line with an acknowledgement and emits
 * activation_requested. release closes the server so a later process can take the name.
 */
#include "instance/single_instance.hpp"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QLocalSocket>

namespace veridraft::host {
namespace {

constexpr char kActivate[] = "activate\n";
constexpr char kAcknowledge[] = "ok\n";

}  // namespace

// The home directory is hashed with SHA-256 and cut to its first 16 hex characters. This keeps the
// name per user without putting the path itself in the socket name.
QString default_instance_name() {
  const QByteArray home = QDir::homePath().toUtf8();
  return QStringLiteral("veridraft-") +
         QString::fromLatin1(QCryptographicHash::hash(home, QCryptographicHash::Sha256).toHex().left(16));
}

SingleInstance::SingleInstance(QString name, QObject* parent) : QObject(parent), name_(std::move(name)) {
  // UserAccessOption limits who may connect to the current user.
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        // A partial line waits for further readyRead signals. Any complete line other than the
        // activate one still ends the connection, without an answer.
        if (!socket->canReadLine()) return;
        if (socket->readLine() == kActivate) {
          socket->write(kAcknowledge);
          socket->flush();
          emit activation_requested();
        }
        socket->disconnectFromServer();
      });
    }
  });
}

SingleInstance::Role SingleInstance::start(std::chrono::milliseconds timeout) {
  const int wait = static_cast<int>(timeout.count());
  QLocalSocket socket;
  socket.connectToServer(name_);
  if (!socket.waitForConnected(wait)) {
    const auto error = socket.error();
    // No server, or a socket file left by a crashed instance: nobody to notify.
    if (error != QLocalSocket::ServerNotFoundError && error != QLocalSocket::ConnectionRefusedError) {
      qWarning().noquote() << "single_instance failed to notify - launching normally:" << socket.errorString();
    }
    listen(true);
    return Role::primary;
  }
  socket.write(kActivate);
  QByteArray answer;
  if (socket.waitForBytesWritten(wait)) {
    while (!answer.contains('\n') && socket.waitForReadyRead(wait)) answer += socket.readAll();
  }
  // Anything but the exact acknowledgement, including a timeout or a partial reply, falls through
  // to running as primary.
  if (answer == kAcknowledge) return Role::notified;
  const QString error = socket.error() == QLocalSocket::UnknownSocketError
                            ? QStringLiteral("no answer from the running instance")
                            : socket.errorString();
  qWarning().noquote() << "single_instance failed to notify - launching normally:" << error;
  // The other instance is alive but deaf: run beside it without taking its name away.
  listen(false);
  return Role::primary;
}

void SingleInstance::listen(bool clear_stale) {
  if (server_.listen(name_)) return;
  // A stale socket of a crashed instance blocks the name; clear it once and retry.
  if (clear_stale && server_.serverError() == QAbstractSocket::AddressInUseError && QLocalServer::removeServer(name_) &&
      server_.listen(name_)) {
    return;
  }
  qWarning().noquote() << "[single_instance] cannot listen:" << server_.errorString();
}

void SingleInstance::release() { server_.close(); }

}  // namespace veridraft::host
