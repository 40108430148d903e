#pragma once

#include <string>
#include <string_view>

namespace veridraft::crypto {

// Random values from libsodium's CSPRNG. All functions are thread-safe once sodium_init ran
// (ensure_sodium does that and is itself thread-safe).
void ensure_sodium();
std::string random_uuid();                         // RFC 4122 version 4, lower case
std::string random_token(std::size_t bytes = 32);  // base64url without padding
std::string random_alphanumeric(std::size_t length);

bool is_uuid(std::string_view text);
std::string sha256_hex(std::string_view data);
std::string base64url(std::string_view data);
// Returns false for malformed input.
bool base64url_decode(std::string_view text, std::string& out);
std::string hmac_sha256(std::string_view key, std::string_view data);
// Constant-time comparison of equal-length strings.
bool equal_secrets(std::string_view a, std::string_view b);

}  // namespace veridraft::crypto
