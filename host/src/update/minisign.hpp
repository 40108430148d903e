#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

#include "app/result.hpp"

namespace veridraft::host {

// A minisign (Ed25519) public key.
struct MinisignPublicKey {
  std::array<std::uint8_t, 8> key_id;
  std::array<std::uint8_t, 32> key;
};

// Reads a public key given as the key file's text, as base64 of that text (how release settings carry
// it), or as the bare key line ("RW…").
Result<MinisignPublicKey> parse_minisign_public_key(const QString& text);

// Checks `data` against a minisign signature file (its text, or base64 of its text): the key id must
// match, the signature must verify, either over the data ("Ed") or over its BLAKE2b-512 digest
// ("ED"), and the global signature over the signature and its trusted comment must verify too.
// Returns the trusted comment, which the key vouches for. Thread-safe.
Result<QString> verify_minisign(const QByteArray& data, const QString& signature, const MinisignPublicKey& key);

}  // namespace veridraft::host
