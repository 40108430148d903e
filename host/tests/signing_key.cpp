/*
 * Makes a fresh Ed25519 key pair with libsodium and writes the public key and signature files in
 * minisign's layout, so signed releases can be produced during a test. The key id chosen at
 * construction goes into the public key and into every signature, which ties them together.
 */
#include "signing_key.hpp"

#include <sodium.h>

namespace veridraft::host::testing {
namespace {

QByteArray bytes_of(const std::uint8_t* data, std::size_t size) {
  return QByteArray{reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)};
}

QByteArray sign(const QByteArray& message, const std::array<std::uint8_t, 64>& secret_key) {
  QByteArray signature(crypto_sign_BYTES, '\0');
  crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                       reinterpret_cast<const unsigned char*>(message.constData()),
                       static_cast<unsigned long long>(message.size()), secret_key.data());
  return signature;
}

}  // namespace

SigningKey::SigningKey() {
  // libsodium must be initialised before any other call, and a failure ends the run.
  if (sodium_init() < 0) qFatal("libsodium failed to start");
  crypto_sign_keypair(public_key_.data(), secret_key_.data());
  // A random 8-byte key id.
  randombytes_buf(key_id_.data(), key_id_.size());
}

QString SigningKey::public_key_setting() const {
  // The key line holds the two-byte algorithm tag, the key id and the 32-byte public key, 42 bytes
  // before base64.
  const QByteArray line =
      (QByteArray{"Ed"} + bytes_of(key_id_.data(), 8) + bytes_of(public_key_.data(), 32)).toBase64();
  const QByteArray file =
      "untrusted comment: minisign public key " + bytes_of(key_id_.data(), 8).toHex().toUpper() + "\n" + line + "\n";
  // The whole two-line file is base64-encoded again so it fits in one setting.
  return QString::fromLatin1(file.toBase64());
}

QString SigningKey::signature_file(const QByteArray& data, const QString& trusted_comment, bool prehashed) const {
  QByteArray message = data;
  if (prehashed) {
    // A 64-byte unkeyed BLAKE2b digest of the data, which is then signed in place of the data.
    message = QByteArray(crypto_generichash_BYTES_MAX, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(message.data()), static_cast<size_t>(message.size()),
                       reinterpret_cast<const unsigned char*>(data.constData()),
                       static_cast<unsigned long long>(data.size()), nullptr, 0);
  }
  const QByteArray signature = sign(message, secret_key_);
  const QByteArray trusted = trusted_comment.toUtf8();
  // The global signature covers the signature bytes followed by the trusted comment, which binds
  // the comment to the file.
  const QByteArray global = sign(signature + trusted, secret_key_);
  // The 2-byte tag, the 8-byte key id and the 64-byte signature make 74 bytes before base64.
  const QByteArray block = QByteArray{prehashed ? "ED" : "Ed"} + bytes_of(key_id_.data(), 8) + signature;
  return QString::fromLatin1("untrusted comment: signature from minisign secret key\n" + block.toBase64() +
                             "\ntrusted comment: " + trusted + "\n" + global.toBase64() + "\n");
}

}  // namespace veridraft::host::testing
