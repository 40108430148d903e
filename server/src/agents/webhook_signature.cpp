/*
 * Derives per-subscription signing secrets from the server's JWT secret and builds the timestamped
 * HMAC signature header for webhook bodies.
 */
#include "agents/webhook_signature.hpp"

#include <sodium.h>

#include "crypto/tokens.hpp"

namespace veridraft::agents {

std::string subscription_secret(const api::Keys& keys, std::string_view subscription_id) {
  return "whsec_" + crypto::base64url(
                        crypto::hmac_sha256(keys.jwt_secret, "veridraft-subscription:" + std::string{subscription_id}));
}

std::string signature_header_value(std::string_view secret, std::int64_t unix_seconds, std::string_view body) {
  const std::string time = std::to_string(unix_seconds);
  const std::string mac = crypto::hmac_sha256(secret, time + "." + std::string{body});
  // sodium_bin2hex writes two hex digits per byte plus a terminating NUL, so the buffer has one
  // spare byte that pop_back removes.
  std::string hex(mac.size() * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(mac.data()), mac.size());
  hex.pop_back();
  return "t=" + time + ",v1=" + hex;
}

}  // namespace veridraft::agents
