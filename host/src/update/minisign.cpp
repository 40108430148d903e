/*
 * Parses minisign public keys and checks minisign signature files with libsodium's Ed25519
 * functions. Both entry points accept either the file text or base64 of it through file_text, and
 * split it into lines with lines_of. parse_minisign_public_key extracts the key id and key bytes,
 * and verify_minisign uses that key to check the signature, the key id and the global signature
 * over the trusted comment.
 */
#include "update/minisign.hpp"

#include <sodium.h>

#include <QList>

#include <algorithm>
#include <cstring>

namespace veridraft::host {
namespace {

constexpr char kUntrusted[] = "untrusted comment:";
constexpr char kTrusted[] = "trusted comment: ";

// sodium_init returns 0 on first success and 1 when already initialised, so both count as ready.
// It is called before each verification.
bool ensure_sodium() { return sodium_init() >= 0; }

// The text of a minisign file given either as itself or as base64 of itself.
QByteArray file_text(const QString& given) {
  const QByteArray raw = given.trimmed().toUtf8();
  if (raw.startsWith(kUntrusted)) return raw;
  // Text that is not itself a minisign file is tried as strict base64. If decoding fails, or the
  // result does not start with the untrusted comment, the trimmed input is returned unchanged, as
  // for a bare key line.
  const auto decoded = QByteArray::fromBase64Encoding(raw, QByteArray::AbortOnBase64DecodingErrors);
  if (decoded && decoded.decoded.startsWith(kUntrusted)) return decoded.decoded;
  return raw;
}

QList<QByteArray> lines_of(const QByteArray& text) {
  QList<QByteArray> lines;
  for (QByteArray line : text.split('\n')) {
    if (line.endsWith('\r')) line.chop(1);
    lines << line;
  }
  return lines;
}

std::optional<QByteArray> strict_base64(const QByteArray& text) {
  const auto decoded = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  return decoded.decoded;
}

// Both callers pass a 64-byte signature, because verify_minisign checks the block sizes first.
bool verify_detached(const QByteArray& signature, const QByteArray& message, const MinisignPublicKey& key) {
  return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                     reinterpret_cast<const unsigned char*>(message.constData()),
                                     static_cast<unsigned long long>(message.size()), key.key.data()) == 0;
}

}  // namespace

Result<MinisignPublicKey> parse_minisign_public_key(const QString& text) {
  const Failure invalid{QStringLiteral("업데이트 서명 공개 키가 올바르지 않습니다")};
  if (text.trimmed().isEmpty()) return Failure{QStringLiteral("업데이트 서명 공개 키가 설정되지 않았습니다")};
  const QByteArray file = file_text(text);
  QByteArray key_line = file;
  if (file.startsWith(kUntrusted)) {
    const auto lines = lines_of(file);
    if (lines.size() < 2) return invalid;
    key_line = lines[1];
  }
  const auto bytes = strict_base64(key_line);
  // A decoded key is 42 bytes: the 2-byte "Ed" tag, an 8-byte key id at offset 2 and the 32-byte
  // key at offset 10.
  if (!bytes || bytes->size() != 42 || !bytes->startsWith("Ed")) return invalid;
  MinisignPublicKey key{};
  std::memcpy(key.key_id.data(), bytes->constData() + 2, 8);
  std::memcpy(key.key.data(), bytes->constData() + 10, 32);
  return key;
}

Result<QString> verify_minisign(const QByteArray& data, const QString& signature, const MinisignPublicKey& key) {
  const Failure invalid{QStringLiteral("업데이트 서명이 올바르지 않습니다")};
  if (signature.trimmed().isEmpty()) return Failure{QStringLiteral("업데이트에 서명이 없습니다")};
  if (!ensure_sodium()) return Failure{QStringLiteral("서명 검사 라이브러리를 시작하지 못했습니다")};
  const auto lines = lines_of(file_text(signature));
  if (lines.size() < 4 || !lines[0].startsWith(kUntrusted) || !lines[2].startsWith(kTrusted)) return invalid;

  const auto signature_block = strict_base64(lines[1]);
  // The signature block is 74 bytes: a 2-byte algorithm tag, an 8-byte key id and a 64-byte
  // signature.
  if (!signature_block || signature_block->size() != 74) return invalid;
  const QByteArray algorithm = signature_block->left(2);
  const QByteArray key_id = signature_block->mid(2, 8);
  const QByteArray detached = signature_block->mid(10, 64);
  if (std::memcmp(key_id.constData(), key.key_id.data(), 8) != 0) {
    return Failure{QStringLiteral("업데이트가 설정된 키로 서명되지 않았습니다")};
  }

  bool verified = false;
  // Any tag other than "Ed" or "ED" leaves verified false and is rejected.
  if (algorithm == "Ed") {
    verified = verify_detached(detached, data, key);
  } else if (algorithm == "ED") {
    QByteArray digest(crypto_generichash_BYTES_MAX, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(digest.data()), static_cast<size_t>(digest.size()),
                       reinterpret_cast<const unsigned char*>(data.constData()),
                       static_cast<unsigned long long>(data.size()), nullptr, 0);
    verified = verify_detached(detached, digest, key);
  }
  if (!verified) return invalid;

  const auto global = strict_base64(lines[3]);
  const QByteArray trusted_comment = lines[2].mid(static_cast<qsizetype>(std::strlen(kTrusted)));
  // The global signature covers the 64-byte signature followed by the trusted comment text, so the
  // comment cannot be replaced without the key. The comment is returned only after it verifies.
  if (!global || global->size() != 64 || !verify_detached(*global, detached + trusted_comment, key)) return invalid;
  return QString::fromUtf8(trusted_comment);
}

}  // namespace veridraft::host
