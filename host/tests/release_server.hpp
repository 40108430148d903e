#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTcpServer>
#include <QUrl>

namespace veridraft::host::testing {

// A loopback HTTP server answering GET with fixed bodies by path (404 otherwise), standing in for
// the release host. Serves on the test's event loop.
class ReleaseServer {
 public:
  ReleaseServer();
  void put(const QString& path, QByteArray body) { files_[path] = std::move(body); }
  QUrl url(const QString& path) const;

 private:
  QTcpServer server_;
  QMap<QString, QByteArray> files_;
};

}  // namespace veridraft::host::testing
