/*
 * Tests the update path: install_verified against minisign signatures whose trusted comment must
 * name the offered version and file and be newer than the running build, version comparison and
 * manifest parsing, and an Updater driven through check, download and install against a local
 * ReleaseServer. Every install goes over a temporary target holding "old build", so a refusal
 * shows as those bytes left in place. Each test makes its own SigningKey, and a second key signs
 * the cases that must fail. Asynchronous answers are collected into optionals and waited for with
 * wait_until.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <utility>

#include "release_server.hpp"
#include "signing_key.hpp"
#include "update/minisign.hpp"
#include "update/update_manifest.hpp"
#include "update/updater.hpp"
#include "web_page_driver.hpp"

namespace veridraft::host {
namespace {

using testing::SigningKey;

// The 20-byte pattern, with a NUL and control bytes so the release must be handled as binary data,
// repeated 5000 times gives 100000 bytes; the download test expects both the announced length and
// the sum of the chunks to equal that size.
const QByteArray kRelease = QByteArray{"new program build\0\1\2", 20}.repeated(5000);

// An unreadable or missing file reads as an empty array, which differs from both "old build" and
// the release, so a deleted target fails the comparisons.
QByteArray read(const QString& path) {
  QFile file{path};
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray{};
}

// ASSERT_TRUE inside a void helper only returns from the helper on failure; the calling test keeps
// running and fails later on the content check.
void write(const QString& path, const QByteArray& bytes) {
  QFile file{path};
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// The release every case below expects: the manifest offers 9.0.0 as "veridraft-9.0.0" to a 0.1.0 program.
const ExpectedRelease kExpected{QStringLiteral("9.0.0"), QStringLiteral("veridraft-9.0.0"), QStringLiteral("0.1.0")};
// The trusted comment every good signature carries for kExpected; the second table shows that tab
// separators, extra fields and any field order are accepted too.
const QString kClaim = QStringLiteral("version:9.0.0 file:veridraft-9.0.0");

// Installs `data` over an old build; what the target holds afterwards, and the refusal if any.
std::pair<QByteArray, QString> install_over_old_build(const QByteArray& data, const QString& signature,
                                                      const QString& public_key,
                                                      const ExpectedRelease& expected = kExpected) {
  // The folder and its target are deleted when this function returns, so every case starts from a
  // fresh "old build" and no case sees another's result.
  QTemporaryDir folder;
  const QString target = folder.filePath(QStringLiteral("veridraft"));
  write(target, "old build");
  // An empty refusal means the install went through; callers compare that with the case's
  // expectation.
  const auto result = install_verified(data, signature, public_key, expected, target);
  return {read(target), result.ok() ? QString{} : result.error()};
}

TEST(UpdateSignature, OnlyAGoodSignatureByTheConfiguredKeyInstalls) {
  const SigningKey key;
  const SigningKey stranger;
  // The global signature covers the trusted comment, so renaming the file in the comment after
  // signing must break verification even though the download itself is untouched.
  QString tampered_global = key.signature_file(kRelease, kClaim);
  tampered_global.replace(QStringLiteral("file:veridraft-9.0.0"), QStringLiteral("file:veridraft-9.0.1"));
  struct Case {
    const char* name;
    QByteArray data;
    QString signature;
    bool installs;
  };
  // The third signature_file argument selects the signing mode named by each case; the base64 case
  // shows the whole signature file is also accepted when encoded once more.
  const Case cases[] = {
      {"prehashed signature", kRelease, key.signature_file(kRelease, kClaim, true), true},
      {"legacy signature", kRelease, key.signature_file(kRelease, kClaim, false), true},
      {"signature file as base64", kRelease,
       QString::fromLatin1(key.signature_file(kRelease, kClaim).toLatin1().toBase64()), true},
      {"tampered download", kRelease + "x", key.signature_file(kRelease, kClaim), false},
      {"missing signature", kRelease, QString{}, false},
      {"another key's signature", kRelease, stranger.signature_file(kRelease, kClaim), false},
      {"altered trusted comment", kRelease, tampered_global, false},
      {"garbage", kRelease, QStringLiteral("untrusted comment: x\nAAAA\ntrusted comment: y\nBBBB\n"), false},
  };
  for (const auto& c : cases) {
    const auto [installed, refusal] = install_over_old_build(c.data, c.signature, key.public_key_setting());
    // A refusal must appear exactly when the case should not install; the message is printed to
    // explain an unexpected outcome.
    EXPECT_EQ(refusal.isEmpty(), c.installs) << c.name << ": " << refusal.toStdString();
    // A refused install must leave the old bytes, so verification has to finish before the target
    // is written.
    EXPECT_EQ(installed, c.installs ? c.data : QByteArray{"old build"}) << c.name;
  }
}

// The manifest is not signed: only what the trusted comment says about version and file counts.
TEST(UpdateSignature, TheSignedCommentMustNameTheOfferedVersionAndFileAndBeNewer) {
  const SigningKey key;
  struct Case {
    const char* name;
    QString trusted_comment;
    ExpectedRelease expected;
    const char* refusal;  // empty: installs
  };
  // The refusal column holds a fragment of the expected message; the check is a substring match,
  // so short fragments cover any message containing them.
  const Case cases[] = {
      {"version and file as offered", kClaim, kExpected, ""},
      {"minisign's own fields beside them, tab-separated, any order",
       QStringLiteral("timestamp:1765843200\tfile:veridraft-9.0.0\tversion:9.0.0"), kExpected, ""},
      // minisign's default comment: a release signed without naming its version.
      {"no version", QStringLiteral("timestamp:1765843200\tfile:veridraft-9.0.0\thashed"), kExpected, "버전(version:)"},
      {"no file", QStringLiteral("version:9.0.0"), kExpected, "파일 이름(file:)"},
      // An old signed build offered under a bigger number.
      {"manifest claims a newer version than was signed", QStringLiteral("version:0.0.9 file:veridraft-9.0.0"),
       kExpected, "업데이트 정보의 버전(9.0.0)이 서명된 버전(0.0.9)과 다릅니다"},
      {"another file than was signed", QStringLiteral("version:9.0.0 file:veridraft-setup"), kExpected,
       "내려받은 파일 이름(veridraft-9.0.0)이 서명된 파일 이름(veridraft-setup)과 다릅니다"},
      {"an older signed build, honestly labelled",
       QStringLiteral("version:0.0.9 file:veridraft-0.0.9"),
       {QStringLiteral("0.0.9"), QStringLiteral("veridraft-0.0.9"), QStringLiteral("0.1.0")},
       "서명된 버전(0.0.9)이 실행 중인 버전(0.1.0)보다 새롭지 않습니다"},
      {"the running version again",
       QStringLiteral("version:0.1.0 file:veridraft-0.1.0"),
       {QStringLiteral("0.1.0"), QStringLiteral("veridraft-0.1.0"), QStringLiteral("0.1.0")},
       "새롭지 않습니다"},
      {"a field given twice", QStringLiteral("version:0.0.9 version:9.0.0 file:veridraft-9.0.0"), kExpected, "두 번"},
  };
  for (const auto& c : cases) {
    const auto [installed, refusal] = install_over_old_build(kRelease, key.signature_file(kRelease, c.trusted_comment),
                                                             key.public_key_setting(), c.expected);
    // An empty fragment marks a case that must install.
    if (*c.refusal == '\0') {
      EXPECT_TRUE(refusal.isEmpty()) << c.name << ": " << refusal.toStdString();
      EXPECT_EQ(installed, kRelease) << c.name;
    } else {
      // For the field-given-twice case the refusal comes whichever of the two versions would have
      // matched.
      EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.refusal))) << c.name << ": " << refusal.toStdString();
      EXPECT_EQ(installed, "old build") << c.name;
    }
  }
}

// An empty key setting gives its own refusal, distinct from a malformed key.
TEST(UpdateSignature, AMissingOrMalformedPublicKeyRefusesEveryUpdate) {
  const SigningKey key;
  EXPECT_EQ(parse_minisign_public_key(QString{}).error(),
            QStringLiteral("업데이트 서명 공개 키가 설정되지 않았습니다"));
  EXPECT_FALSE(parse_minisign_public_key(QStringLiteral("RWQ-not-a-key")).ok());
  // The bare key line (second line of the key file) is accepted as well.
  const QByteArray file = QByteArray::fromBase64(key.public_key_setting().toLatin1());
  EXPECT_TRUE(parse_minisign_public_key(QString::fromLatin1(file.split('\n').at(1))).ok());
  QTemporaryDir folder;
  EXPECT_FALSE(install_verified(kRelease, key.signature_file(kRelease, kClaim), QString{}, kExpected,
                                folder.filePath(QStringLiteral("x")))
                   .ok());
  // Without a key the install refuses before creating the target, so no file appears at the path.
  EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("x"))));
}

// Components compare as numbers: 10 beats 9 in "0.0.10" against "0.0.9", and "1.2" beats "1.1.9"
// at the second component although it has fewer parts.
TEST(UpdateManifest, VersionsCompareNumerically) {
  EXPECT_TRUE(is_newer_version(QStringLiteral("0.0.10"), QStringLiteral("0.0.9")));
  EXPECT_TRUE(is_newer_version(QStringLiteral("1.2"), QStringLiteral("1.1.9")));
  // A pre-release suffix does not make "1.2.3-beta" newer than "1.2.3", and an equal version is
  // not newer either.
  EXPECT_FALSE(is_newer_version(QStringLiteral("1.2.3-beta"), QStringLiteral("1.2.3")));
  EXPECT_FALSE(is_newer_version(QStringLiteral("0.1.0"), QStringLiteral("0.1.0")));
  // A manifest that is a JSON array instead of an object is rejected, as is one whose url uses the
  // file scheme.
  EXPECT_FALSE(parse_update_manifest("[1]", QUrl{}).ok());
  EXPECT_FALSE(parse_update_manifest(R"({"version":"1.0.0","url":"file:///etc/passwd"})", QUrl{}).ok());
}

// The whole flow against a release host: check, download with progress, verify, install.
class UpdaterFlow : public ::testing::Test {
 protected:
  // Serves the release beside latest.json; the manifest's url is the bare file name, and only its
  // version and signature vary between tests.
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
  // Resets the target to "old build" on each call and points the Updater at the beta manifest with
  // the test key and running version 0.1.0.
  Updater updater() {
    write(target(), "old build");
    return Updater{{releases.url(QStringLiteral("/releases/beta/latest.json")), key.public_key_setting(),
                    QStringLiteral("0.1.0"), target()}};
  }
  QString target() const { return folder.filePath(QStringLiteral("veridraft")); }

  // Returns an empty optional when no answer came before wait_until timed out, which lets callers
  // tell silence from an error.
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
  publish(QStringLiteral("9.0.0"), key.signature_file(kRelease, kClaim));
  Updater subject = updater();
  const auto offer = check(subject);
  ASSERT_TRUE(offer && offer->ok()) << (offer ? offer->error().toStdString() : "no answer");
  ASSERT_TRUE(offer->value());
  EXPECT_EQ(offer->value()->version, QStringLiteral("9.0.0"));
  EXPECT_EQ(offer->value()->notes, QStringLiteral("도면 비교 개선"));

  // The started event carries the announced length; every other event adds its chunk length, so
  // received ends as the total of the bytes delivered.
  std::optional<qint64> content_length;
  qint64 received = 0;
  std::optional<Result<Done>> downloaded;
  subject.download(
      [&](const DownloadEvent& event) {
        if (event.kind == DownloadEvent::Kind::started)
          content_length = event.content_length;
        else
          received += event.chunk_length;
      },
      [&](Result<Done> done) { downloaded = std::move(done); });
  ASSERT_TRUE(testing::wait_until([&] { return downloaded.has_value(); }));
  ASSERT_TRUE(downloaded->ok()) << downloaded->error().toStdString();
  EXPECT_EQ(content_length, kRelease.size());
  EXPECT_EQ(received, kRelease.size());

  // Downloading and verifying leave the target alone; only install() replaces it.
  EXPECT_EQ(read(target()), "old build");
  ASSERT_TRUE(subject.install().ok());
  EXPECT_EQ(read(target()), kRelease);
}

// A stranger's signature passes check, which does not verify, fails at download, and install
// refuses because no verified download exists.
TEST_F(UpdaterFlow, ABadlySignedDownloadFailsAndCannotBeInstalled) {
  const SigningKey stranger;
  publish(QStringLiteral("9.0.0"), stranger.signature_file(kRelease, kClaim));
  Updater subject = updater();
  ASSERT_TRUE(check(subject)->ok());
  std::optional<Result<Done>> downloaded;
  subject.download([](const DownloadEvent&) {}, [&](Result<Done> done) { downloaded = std::move(done); });
  ASSERT_TRUE(testing::wait_until([&] { return downloaded.has_value(); }));
  EXPECT_FALSE(downloaded->ok());
  EXPECT_FALSE(subject.install().ok());
  EXPECT_EQ(read(target()), "old build");
}

// The manifest is the attacker's to edit: a genuine 9.0.0 signature offered as "99.0" fails.
TEST_F(UpdaterFlow, AManifestThatRelabelsASignedBuildFailsAtDownload) {
  // The manifest offers 99.0, newer than 0.1.0, so check makes an offer; the signed comment says
  // 9.0.0, so download refuses with a message naming both versions.
  publish(QStringLiteral("99.0"), key.signature_file(kRelease, kClaim));
  Updater subject = updater();
  const auto offer = check(subject);
  ASSERT_TRUE(offer->ok() && offer->value());
  std::optional<Result<Done>> downloaded;
  subject.download([](const DownloadEvent&) {}, [&](Result<Done> done) { downloaded = std::move(done); });
  ASSERT_TRUE(testing::wait_until([&] { return downloaded.has_value(); }));
  ASSERT_FALSE(downloaded->ok());
  EXPECT_EQ(downloaded->error(), QStringLiteral("업데이트 정보의 버전(99.0)이 서명된 버전(9.0.0)과 다릅니다"));
  EXPECT_FALSE(subject.install().ok());
  EXPECT_EQ(read(target()), "old build");
}

// An empty signature is refused before any request, so the progress callback never runs and
// started stays false.
TEST_F(UpdaterFlow, AnUnsignedReleaseIsNotEvenDownloaded) {
  publish(QStringLiteral("9.0.0"), QString{});
  Updater subject = updater();
  ASSERT_TRUE(check(subject)->ok());
  bool started = false;
  std::optional<Result<Done>> downloaded;
  subject.download([&](const DownloadEvent&) { started = true; },
                   [&](Result<Done> done) { downloaded = std::move(done); });
  ASSERT_TRUE(testing::wait_until([&] { return downloaded.has_value(); }));
  EXPECT_EQ(downloaded->error(), QStringLiteral("업데이트에 서명이 없습니다"));
  EXPECT_FALSE(started);
  EXPECT_FALSE(subject.install().ok());
  EXPECT_EQ(read(target()), "old build");
}

// A manifest version equal to the running one is a successful check with no offer, not an error.
TEST_F(UpdaterFlow, TheSameVersionIsNoUpdateAndAMissingManifestIsAnError) {
  publish(QStringLiteral("0.1.0"), key.signature_file(kRelease, QStringLiteral("version:0.1.0 file:veridraft-9.0.0")));
  Updater subject = updater();
  const auto offer = check(subject);
  ASSERT_TRUE(offer->ok());
  EXPECT_FALSE(offer->value());

  // A path the server does not serve gives a failed check whose message carries the HTTP status
  // 404.
  Updater elsewhere{{releases.url(QStringLiteral("/releases/none.json")), key.public_key_setting(),
                     QStringLiteral("0.1.0"), target()}};
  const auto missing = check(elsewhere);
  ASSERT_FALSE(missing->ok());
  EXPECT_TRUE(missing->error().contains(QStringLiteral("404")));
}

}  // namespace
}  // namespace veridraft::host
