#pragma once

#include <boost/json/object.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace veridraft::auth {

// HS256 JSON Web Tokens. Pure functions; thread-safe.
std::string sign_jwt(const boost::json::object& claims, std::string_view secret);

enum class JwtProblem { malformed, bad_signature, expired, wrong_audience };

struct JwtCheck {
  std::optional<boost::json::object> claims;  // set when valid
  JwtProblem problem = JwtProblem::malformed;
};

// Verifies signature (HS256 only: "none" and other algorithms are refused), expiry against
// now_seconds and the audience claim.
JwtCheck verify_jwt(std::string_view token, std::string_view secret, std::string_view audience,
                    std::int64_t now_seconds);

}  // namespace veridraft::auth
