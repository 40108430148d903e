/*
 * Hashes passwords into libsodium's self-describing Argon2id strings and checks them.
 * verify_against_dummy runs the same check against a fixed hash, so an unknown account costs as
 * much time as a known one.
 */
#include "auth/password.hpp"

#include <sodium.h>

#include <stdexcept>

#include "crypto/tokens.hpp"

namespace veridraft::auth {

std::string hash_password(std::string_view password) {
  crypto::ensure_sodium();
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0) {
    throw std::runtime_error("out of memory while hashing a password");
  }
  return out;
}

bool verify_password(std::string_view password, const std::string& hash) {
  crypto::ensure_sodium();
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

void verify_against_dummy(std::string_view password) {
  // Hashed once, on first use; the check's result is thrown away, since only the time it takes
  // matters.
  static const std::string dummy = hash_password("not-a-real-password");
  verify_password(password, dummy);
}

}  // namespace veridraft::auth
