#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

#include "app/result.hpp"
#include "update/release_claim.hpp"
#include "update/update_manifest.hpp"

namespace veridraft::host {

struct UpdaterSettings {
  QUrl endpoint;            // the release manifest
  QString public_key;       // minisign public key (see parse_minisign_public_key)
  QString current_version;  // this program's version
  QString install_path;     // the file an update replaces
};

// What update_check hands the client.
struct UpdateOffer {
  QString version;
  QString notes;
};

// Progress of update_download: "Started" (content length, when the server says), then "Progress"
// per received chunk.
struct DownloadEvent {
  enum class Kind { started, progress } kind;
  std::optional<qint64> content_length;
  qint64 chunk_length = 0;
};

// Checks the release manifest, downloads the release it names, verifies it against the configured
// public key (bytes, and the version and file name in the signed trusted comment), and installs only a
// verified download. UI thread only; one operation at a time.
class Updater : public QObject {
  Q_OBJECT
 public:
  explicit Updater(UpdaterSettings settings, QObject* parent = nullptr);

  // Nothing when up to date; an offer (kept for download) when the manifest names a newer version.
  void check(std::function<void(Result<std::optional<UpdateOffer>>)> done);
  // Downloads the offered release and verifies its signature; the verified bytes are kept for install.
  void download(std::function<void(const DownloadEvent&)> on_event, std::function<void(Result<Done>)> done);
  // Replaces the install path with the verified download (written beside it, then renamed).
  Result<Done> install();

 private:
  // What the signature of the offered release must vouch for.
  ExpectedRelease expected_release() const;

  UpdaterSettings settings_;
  QNetworkAccessManager network_;
  std::optional<UpdateManifest> offered_;
  std::optional<QByteArray> verified_;
  bool busy_ = false;
};

// Verifies `bytes` against `signature` and the public key, and the signed trusted comment against
// `expected` (see check_release_claim), then writes them over `target`. Nothing is written unless all
// of it holds.
Result<Done> install_verified(const QByteArray& bytes, const QString& signature, const QString& public_key,
                              const ExpectedRelease& expected, const QString& target);

}  // namespace veridraft::host
