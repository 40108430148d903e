#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "release_server.hpp"
#include "signing_key.hpp"
#include "update/minisign.hpp"
#include "update/update_manifest.hpp"
#include "update/updater.hpp"
#include "web_page_driver.hpp"

namespace veridraft::host {
namespace {

using testing::SigningKey;

const QByteArray kRelease = QByteArray{"new program build\0\1\2", 20}.repeated(5000);

QByteArray read(const QString& path) {
  QFile file{path};
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray{};
}

void write(const QString& path, const QByteArray& bytes) {
  QFile file{path};
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

TEST(UpdateSignature, OnlyAGoodSignatureByTheConfiguredKeyInstalls) {
  const SigningKey key;
  const SigningKey stranger;
  QString tampered_global = key.signature_file(kRelease);
  tampered_global.replace(QStringLiteral("file:veridraft"), QStringLiteral("file:other"));
  struct Case {
    const char* name;
    QByteArray data;
    QString signature;
    bool installs;
  };
  const Case cases[] = {
      {"prehashed signature", kRelease, key.signature_file(kRelease, true), true},
      {"legacy signature", kRelease, key.signature_file(kRelease, false), true},
      {"signature file as base64", kRelease, QString::fromLatin1(key.signature_file(kRelease).toLatin1().toBase64()), true},
      {"tampered download", kRelease + "x", key.signature_file(kRelease), false},
      {"missing signature", kRelease, QString{}, false},
      {"another key's signature", kRelease, stranger.signature_file(kRelease), false},
      {"altered trusted comment", kRelease, tampered_global, false},
      {"garbage", kRelease, QStringLiteral("untrusted comment: x\nAAAA\ntrusted comment: y\nBBBB\n"), false},
  };
  for (const auto& c : cases) {
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("veridraft"));
    write(target, "old build");
    const auto result = install_verified(c.data, c.signature, key.public_key_setting(), target);
    EXPECT_EQ(result.ok(), c.installs) << c.name;
    EXPECT_EQ(read(target), c.installs ? c.data : QByteArray{"old build"}) << c.name;
    if (!c.installs) EXPECT_FALSE(result.error().isEmpty()) << c.name;
  }
}

TEST(UpdateSignature, AMissingOrMalformedPublicKeyRefusesEveryUpdate) {
  const SigningKey key;
  EXPECT_EQ(parse_minisign_public_key(QString{}).error(), QStringLiteral("업데이트 서명 공개 키가 설정되지 않았습니다"));
  EXPECT_FALSE(parse_minisign_public_key(QStringLiteral("RWQ-not-a-key")).ok());
  // The bare key line (second line of the key file) is accepted as well.
  const QByteArray file = QByteArray::fromBase64(key.public_key_setting().toLatin1());
  EXPECT_TRUE(parse_minisign_public_key(QString::fromLatin1(file.split('\n').at(1))).ok());
  QTemporaryDir folder;
  EXPECT_FALSE(install_verified(kRelease, key.signature_file(kRelease), QString{}, folder.filePath(QStringLiteral("x"))).ok());
  EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("x"))));
}

TEST(UpdateManifest, VersionsCompareNumerically) {
  EXPECT_TRUE(is_newer_version(QStringLiteral("0.0.10"), QStringLiteral("0.0.9")));
  EXPECT_TRUE(is_newer_version(QStringLiteral("1.2"), QStringLiteral("1.1.9")));
  EXPECT_FALSE(is_newer_version(QStringLiteral("1.2.3-beta"), QStringLiteral("1.2.3")));
  EXPECT_FALSE(is_newer_version(QStringLiteral("0.1.0"), QStringLiteral("0.1.0")));
  EXPECT_FALSE(parse_update_manifest("[1]", QUrl{}).ok());
  EXPECT_FALSE(parse_update_manifest(R"({"version":"1.0.0","url":"file:///etc/passwd"})", QUrl{}).ok());
}

// The whole flow against a release host: check, download with progress, verify, install.
class UpdaterFlow : public ::testing::Test {
 protected:
  void publish(const QString& version, const QString& signature) {
    releases.put(QStringLiteral("/releases/beta/veridraft-9.0.0"), kRelease);
    releases.put(QStringLiteral("/releases/beta/latest.json"),
                 QJsonDocument{QJsonObject{{QStringLiteral("version"), version},
                                           {QStringLiteral("notes"), QStringLiteral("도면 비교 개선")},
                                           {QStringLiteral("url"), QStringLiteral("veridraft-9.0.0")},
                                           {QStringLiteral("signature"), signature},
                                           {QStringLiteral("pub_date"), QStringLiteral("2026-12-16T00:00:00Z")}}}
                     .toJson());
  }
  Updater updater() {
    write(target(), "old build");
    return Updater{{releases.url(QStringLiteral("/releases/beta/latest.json")), key.public_key_setting(),
                    QStringLiteral("0.1.0"), target()}};
  }
  QString target() const { return folder.filePath(QStringLiteral("veridraft")); }

  std::optional<Result<std::optional<UpdateOffer>>> check(Updater& updater) {
    std::optional<Result<std::optional<UpdateOffer>>> outcome;
    updater.check([&](auto result) { outcome = std::move(result); });
    testing::wait_until([&] { return outcome.has_value(); });
    return outcome;
  }

  SigningKey key;
  testing::ReleaseServer releases;
  QTemporaryDir folder;
};

TEST_F(UpdaterFlow, AVerifiedDownloadReportsProgressAndInstalls) {
  publish(QStringLiteral("9.0.0"), key.signature_file(kRelease));
  Updater subject = updater();
  const auto offer = check(subject);
  ASSERT_TRUE(offer && offer->ok()) << (offer ? offer->error().toStdString() : "no answer");
  ASSERT_TRUE(offer->value());
  EXPECT_EQ(offer->value()->version, QStringLiteral("9.0.0"));
  EXPECT_EQ(offer->value()->notes, QStringLiteral("도면 비교 개선"));

  std::optional<qint64> content_length;
  qint64 received = 0;
  std::optional<Result<Done>> downloaded;
  subject.download(
      [&](const DownloadEvent& event) {
        if (event.kind == DownloadEvent::Kind::started) content_length = event.content_length;
        else received += event.chunk_length;
      },
      [&](Result<Done> done) { downloaded = std::move(done); });
  ASSERT_TRUE(testing::wait_until([&] { return downloaded.has_value(); }));
  ASSERT_TRUE(downloaded->ok()) << downloaded->error().toStdString();
  EXPECT_EQ(content_length, kRelease.size());
  EXPECT_EQ(received, kRelease.size());

  EXPECT_EQ(read(target()), "old build");
  ASSERT_TRUE(subject.install().ok());
  EXPECT_EQ(read(target()), kRelease);
}

TEST_F(UpdaterFlow, ABadlySignedDownloadFailsAndCannotBeInstalled) {
  const SigningKey stranger;
  publish(QStringLiteral("9.0.0"), stranger.signature_file(kRelease));
  Updater subject = updater();
  ASSERT_TRUE(check(subject)->ok());
  std::optional<Result<Done>> downloaded;
  subject.download([](const DownloadEvent&) {}, [&](Result<Done> done) { downloaded = std::move(done); });
  ASSERT_TRUE(testing::wait_until([&] { return downloaded.has_value(); }));
  EXPECT_FALSE(downloaded->ok());
  EXPECT_FALSE(subject.install().ok());
  EXPECT_EQ(read(target()), "old build");
}

TEST_F(UpdaterFlow, AnUnsignedReleaseIsNotEvenDownloaded) {
  publish(QStringLiteral("9.0.0"), QString{});
  Updater subject = updater();
  ASSERT_TRUE(check(subject)->ok());
  bool started = false;
  std::optional<Result<Done>> downloaded;
  subject.download([&](const DownloadEvent&) { started = true; }, [&](Result<Done> done) { downloaded = std::move(done); });
  ASSERT_TRUE(testing::wait_until([&] { return downloaded.has_value(); }));
  EXPECT_EQ(downloaded->error(), QStringLiteral("업데이트에 서명이 없습니다"));
  EXPECT_FALSE(started);
  EXPECT_FALSE(subject.install().ok());
  EXPECT_EQ(read(target()), "old build");
}

TEST_F(UpdaterFlow, TheSameVersionIsNoUpdateAndAMissingManifestIsAnError) {
  publish(QStringLiteral("0.1.0"), key.signature_file(kRelease));
  Updater subject = updater();
  const auto offer = check(subject);
  ASSERT_TRUE(offer->ok());
  EXPECT_FALSE(offer->value());

  Updater elsewhere{{releases.url(QStringLiteral("/releases/none.json")), key.public_key_setting(),
                     QStringLiteral("0.1.0"), target()}};
  const auto missing = check(elsewhere);
  ASSERT_FALSE(missing->ok());
  EXPECT_TRUE(missing->error().contains(QStringLiteral("404")));
}

}  // namespace
}  // namespace veridraft::host
