#pragma once

#include <string>
#include <string_view>

namespace veridraft::auth {

// Argon2id (libsodium's interactive limits, about 100 ms here). Thread-safe.
std::string hash_password(std::string_view password);
bool verify_password(std::string_view password, const std::string& hash);
// Spends the same time as a real verification, for unknown accounts.
void verify_against_dummy(std::string_view password);

}  // namespace veridraft::auth
