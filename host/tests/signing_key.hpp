#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

namespace veridraft::host::testing {

// A throw-away minisign key made with libsodium, writing files as minisign does.
class SigningKey {
 public:
  SigningKey();

  // Base64 of the public key file (how the program's setting carries it).
  QString public_key_setting() const;
  // The signature file for `data` with `trusted_comment` (what `minisign -t` takes): "Ed" signs the
  // data, "ED" its BLAKE2b-512 digest.
  QString signature_file(const QByteArray& data, const QString& trusted_comment, bool prehashed = true) const;

 private:
  std::array<std::uint8_t, 8> key_id_;
  std::array<std::uint8_t, 32> public_key_;
  std::array<std::uint8_t, 64> secret_key_;
};

}  // namespace veridraft::host::testing
