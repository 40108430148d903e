#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "api/caller.hpp"

// How webhook deliveries are signed: the common convention of an HMAC-SHA256 over the delivery's
// Unix time, a dot and the exact body, sent as "X-Veridraft-Signature: t=<time>,v1=<hex>". A
// receiver recomputes it with the subscription's secret and refuses old times to stop replays.
// Pure; thread-safe.
namespace veridraft::agents {

inline constexpr const char* kSignatureHeader = "X-Veridraft-Signature";

// The subscription's signing secret: derived from its id with the server's key, shown once when
// the subscription is made and never stored.
std::string subscription_secret(const api::Keys& keys, std::string_view subscription_id);

// "t=<unix_seconds>,v1=<lower-case hex HMAC-SHA256(secret, "<unix_seconds>.<body>")>".
std::string signature_header_value(std::string_view secret, std::int64_t unix_seconds, std::string_view body);

}  // namespace veridraft::agents
