/*
 * Runs the update in a fixed order. check fetches the manifest and keeps a newer release as the
 * offer. download fetches that release, verifies it and keeps the bytes. install verifies those
 * bytes again before writing them. busy_ refuses a second check or download while one is in
 * flight. offered_ and verified_ carry state between the steps, and a new offer or a new download
 * clears previously verified bytes.
 */
#include "update/updater.hpp"

#include <QFile>
#include <QNetworkReply>
#include <QSaveFile>

#include <memory>

#include "update/minisign.hpp"
#include "update/release_claim.hpp"

namespace veridraft::host {
namespace {

// Releases are a few hundred megabytes at most; anything larger is refused rather than buffered.
constexpr qint64 kMaxDownloadBytes = 1024LL * 1024 * 1024;

// The checks run in order: key, signature, claim parse, then the claim check. Each stops at its
// first failure and passes that step's message on, so the user sees why a release was rejected.
Result<Done> verify(const QByteArray& bytes, const QString& signature, const QString& public_key,
                    const ExpectedRelease& expected) {
  auto key = parse_minisign_public_key(public_key);
  if (!key.ok()) return Failure{key.error()};
  auto trusted_comment = verify_minisign(bytes, signature, key.value());
  if (!trusted_comment.ok()) return Failure{trusted_comment.error()};
  auto claim = parse_release_claim(trusted_comment.value());
  if (!claim.ok()) return Failure{claim.error()};
  return check_release_claim(claim.value(), expected);
}

QString network_error(QNetworkReply& reply) {
  const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // An HTTP error status is reported with its code and the reply's address, as "HTTP 404
  // (<address>)". Other failures use Qt's own error text.
  if (status >= 400) return QStringLiteral("HTTP %1 (%2)").arg(status).arg(reply.url().toString());
  return reply.errorString();
}

}  // namespace

Result<Done> install_verified(const QByteArray& bytes, const QString& signature, const QString& public_key,
                              const ExpectedRelease& expected, const QString& target) {
  auto verified = verify(bytes, signature, public_key, expected);
  if (!verified.ok()) return verified;
  // An existing target keeps its permissions. A new one gets owner read, write and execute, plus
  // read and execute for group and others.
  const auto permissions =
      QFile::exists(target)
          ? QFile::permissions(target)
          : QFile::Permissions{QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                               QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther};
  QSaveFile file{target};
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
    return Failure{QStringLiteral("업데이트를 설치하지 못했습니다: %1").arg(file.errorString())};
  }
  file.setPermissions(permissions);
  if (!file.commit()) return Failure{QStringLiteral("업데이트를 설치하지 못했습니다: %1").arg(file.errorString())};
  return Done{};
}

Updater::Updater(UpdaterSettings settings, QObject* parent) : QObject(parent), settings_(std::move(settings)) {}

void Updater::check(std::function<void(Result<std::optional<UpdateOffer>>)> done) {
  // A check or download already running refuses the new request, so only one reply updates the
  // shared state at a time.
  if (busy_) return done(Failure{QStringLiteral("업데이트 작업이 이미 진행 중입니다")});
  busy_ = true;
  QNetworkRequest request{settings_.endpoint};
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setTransferTimeout(30000);
  QNetworkReply* reply = network_.get(request);
  connect(reply, &QNetworkReply::finished, this, [this, reply, done = std::move(done)] {
    reply->deleteLater();
    busy_ = false;
    if (reply->error() != QNetworkReply::NoError) return done(Failure{network_error(*reply)});
    // The reply's final URL, after any redirects, is the base for a relative download address.
    auto manifest = parse_update_manifest(reply->readAll(), reply->url());
    if (!manifest.ok()) return done(Failure{manifest.error()});
    if (!is_newer_version(manifest.value().version, settings_.current_version)) {
      // An up-to-date result drops any earlier offer, so download fails until a newer release is
      // offered.
      offered_.reset();
      return done(std::optional<UpdateOffer>{});
    }
    offered_ = std::move(manifest).value();
    // A new offer drops the bytes verified for the previous one.
    verified_.reset();
    done(std::optional<UpdateOffer>{UpdateOffer{offered_->version, offered_->notes}});
  });
}

void Updater::download(std::function<void(const DownloadEvent&)> on_event, std::function<void(Result<Done>)> done) {
  if (busy_) return done(Failure{QStringLiteral("업데이트 작업이 이미 진행 중입니다")});
  if (!offered_) return done(Failure{QStringLiteral("내려받을 업데이트가 없습니다 (먼저 업데이트를 확인하세요)")});
  // A release that could never verify is not downloaded at all.
  if (auto key = parse_minisign_public_key(settings_.public_key); !key.ok()) return done(Failure{key.error()});
  if (offered_->signature.trimmed().isEmpty()) return done(Failure{QStringLiteral("업데이트에 서명이 없습니다")});
  busy_ = true;
  verified_.reset();
  QNetworkRequest request{offered_->url};
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setTransferTimeout(60000);
  QNetworkReply* reply = network_.get(request);
  // received and started are shared by the three handlers, which outlive this call and must see
  // the same buffer and flag.
  auto received = std::make_shared<QByteArray>();
  auto started = std::make_shared<bool>(false);
  // announce emits the started event only once, whichever comes first: new metadata, the first
  // data or completion.
  auto announce = [reply, on_event, started] {
    if (*started) return;
    *started = true;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    on_event({DownloadEvent::Kind::started,
              length.isValid() ? std::optional<qint64>{length.toLongLong()} : std::nullopt, 0});
  };
  connect(reply, &QNetworkReply::metaDataChanged, this, announce);
  connect(reply, &QNetworkReply::readyRead, this, [reply, received, announce, on_event] {
    announce();
    const QByteArray chunk = reply->readAll();
    // Going past the size cap aborts the reply. The finished handler then sees an error and
    // reports failure instead of verifying.
    if (received->size() + chunk.size() > kMaxDownloadBytes) {
      reply->abort();
      return;
    }
    received->append(chunk);
    on_event({DownloadEvent::Kind::progress, std::nullopt, chunk.size()});
  });
  connect(reply, &QNetworkReply::finished, this, [this, reply, received, announce, on_event, done = std::move(done)] {
    reply->deleteLater();
    busy_ = false;
    if (reply->error() != QNetworkReply::NoError) return done(Failure{network_error(*reply)});
    announce();
    // Data still unread when finished fires is appended and reported as one last progress event.
    if (const QByteArray rest = reply->readAll(); !rest.isEmpty()) {
      received->append(rest);
      on_event({DownloadEvent::Kind::progress, std::nullopt, rest.size()});
    }
    auto verified = verify(*received, offered_->signature, settings_.public_key, expected_release());
    if (!verified.ok()) return done(verified);
    // Only bytes that passed verification are kept for install.
    verified_ = std::move(*received);
    done(Done{});
  });
}

ExpectedRelease Updater::expected_release() const {
  // This needs an offer. The file name is the last path component of the download address, so an
  // address ending in /veridraft-0.2.0 gives veridraft-0.2.0.
  return {offered_->version, offered_->url.fileName(), settings_.current_version};
}

Result<Done> Updater::install() {
  if (!offered_ || !verified_) return Failure{QStringLiteral("설치할 검증된 업데이트가 없습니다")};
  // Checked again here: nothing unverified is ever written.
  auto installed = install_verified(*verified_, offered_->signature, settings_.public_key, expected_release(),
                                    settings_.install_path);
  // The verified bytes are dropped after a successful install, so each download can be installed
  // once.
  if (installed.ok()) verified_.reset();
  return installed;
}

}  // namespace veridraft::host
