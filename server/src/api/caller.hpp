#pragma once

#include <string>

#include "http/types.hpp"

namespace veridraft::api {

// The server's keys: the publishable key marks anonymous calls, the secret key is the
// operator's (it bypasses access rules), the JWT secret signs access tokens.
struct Keys {
  std::string publishable;
  std::string secret;
  std::string jwt_secret;
};

enum class Role { anon, authenticated, service };

// Who is calling, from the apikey header and the bearer token.
struct Caller {
  Role role = Role::anon;
  std::string user_id;
  std::string email;
  std::string session_id;
  bool signed_in() const { return role == Role::authenticated; }
};

inline constexpr const char* kAudience = "authenticated";

// Identifies the caller. Throws ApiError 401 when the API key is missing or unknown, or when a
// bearer token is malformed, forged, expired or meant for another audience.
Caller identify(const http::Request& request, const Keys& keys);

}  // namespace veridraft::api
