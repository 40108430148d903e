/*
 * Works out who is calling from the apikey header and the bearer token. identify first requires
 * the apikey, or the bearer in its place, to match the publishable or secret key, and then lets
 * the bearer decide the role. No bearer or the publishable key means anon, and the secret key
 * means service. Anything else must be a user access token, which caller_of_access_token verifies
 * and turns into an authenticated Caller.
 */
#include "api/caller.hpp"

#include <boost/json.hpp>

#include <chrono>

#include "api/api_error.hpp"
#include "api/bearer_caller.hpp"
#include "auth/jwt.hpp"
#include "clock/iso_time.hpp"
#include "crypto/tokens.hpp"

namespace veridraft::api {

Caller caller_of_access_token(std::string_view token, const Keys& keys) {
  Caller caller;
  const auto now = clock::unix_seconds(std::chrono::system_clock::now());
  const auto check = auth::verify_jwt(token, keys.jwt_secret, kAudience, now);
  if (!check.claims) {
    // Expired and wrong-audience tokens share code PGRST303; a bad signature and a malformed token
    // share PGRST301.
    switch (check.problem) {
      case auth::JwtProblem::expired:
        throw ApiError(http::Status::unauthorized, "PGRST303", "JWT expired");
      case auth::JwtProblem::wrong_audience:
        throw ApiError(http::Status::unauthorized, "PGRST303", "JWT audience claim mismatch");
      case auth::JwtProblem::bad_signature:
        throw ApiError(http::Status::unauthorized, "PGRST301", "JWT signature is invalid");
      case auth::JwtProblem::malformed:
        // Malformed leaves the switch and reaches the throw below, as does any problem not listed.
        break;
    }
    throw ApiError(http::Status::unauthorized, "PGRST301", "JWT is malformed");
  }
  const auto& claims = *check.claims;
  // A missing or non-text claim reads as empty text.
  const auto text = [&](const char* name) -> std::string {
    const auto* value = claims.if_contains(name);
    return value && value->is_string() ? std::string{value->as_string()} : std::string{};
  };
  caller.user_id = text("sub");
  caller.email = text("email");
  caller.session_id = text("session_id");
  // Only role "authenticated" with a UUID subject passes, so a correctly signed token with another
  // role is still refused.
  if (text("role") != "authenticated" || !crypto::is_uuid(caller.user_id)) {
    throw ApiError(http::Status::unauthorized, "PGRST301", "JWT claims are not valid for this server");
  }
  caller.role = Role::authenticated;
  return caller;
}

Caller identify(const http::Request& request, const Keys& keys) {
  std::string bearer;
  if (const auto header = request.find(http::Field::authorization); header != request.end()) {
    std::string_view value = header->value();
    // Only "Bearer " or "bearer " is accepted, and the length test means a header holding just the
    // prefix yields no token.
    if (value.size() > 7 && (value.starts_with("Bearer ") || value.starts_with("bearer "))) bearer = value.substr(7);
  }
  std::string apikey;
  if (const auto header = request.find("apikey"); header != request.end()) apikey = header->value();
  // With no apikey header the bearer doubles as the key, so a user access token sent alone fails
  // below as an invalid API key.
  if (apikey.empty()) apikey = bearer;

  // A key that is not configured never matches, so empty configuration cannot make a caller anon
  // or service.
  const auto is_key = [](std::string_view given, const std::string& key) {
    return !key.empty() && crypto::equal_secrets(given, key);
  };
  if (apikey.empty()) throw ApiError(http::Status::unauthorized, "401", "No API key found in request");
  const bool service_key = is_key(apikey, keys.secret);
  if (!service_key && !is_key(apikey, keys.publishable)) {
    throw ApiError(http::Status::unauthorized, "401", "Invalid API key");
  }

  Caller caller;
  // Once the key passes, the bearer alone decides the role; for example, apikey publishable with
  // bearer secret gives service.
  if (bearer.empty() || is_key(bearer, keys.publishable)) {
    caller.role = Role::anon;
    return caller;
  }
  if (is_key(bearer, keys.secret)) {
    caller.role = Role::service;
    return caller;
  }
  return caller_of_access_token(bearer, keys);
}

}  // namespace veridraft::api
