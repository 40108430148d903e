/*
 * Produces and checks HS256 JSON Web Tokens. sign_jwt builds the three dot-joined base64url
 * segments, and verify_jwt runs its checks in a fixed order: shape, decoding, algorithm,
 * signature, expiry, audience. The first check that fails sets the problem, and claims are
 * returned only when every check passes.
 */
#include "auth/jwt.hpp"

#include <boost/json.hpp>

#include "crypto/tokens.hpp"

namespace veridraft::auth {
namespace json = boost::json;

// The signature is the base64url HMAC-SHA256 of the encoded "header.body" text, so verify_jwt can
// recompute it from the token's own first two segments.
std::string sign_jwt(const json::object& claims, std::string_view secret) {
  const std::string header = crypto::base64url(R"({"alg":"HS256","typ":"JWT"})");
  const std::string body = crypto::base64url(json::serialize(claims));
  const std::string signing_input = header + "." + body;
  return signing_input + "." + crypto::base64url(crypto::hmac_sha256(secret, signing_input));
}

JwtCheck verify_jwt(std::string_view token, std::string_view secret, std::string_view audience,
                    std::int64_t now_seconds) {
  JwtCheck check;
  const auto first = token.find('.');
  const auto second = first == std::string_view::npos ? first : token.find('.', first + 1);
  // There must be exactly two dots. For "a.b.c", first=1 and second=3. "a.b" or "a.b.c.d" leaves
  // the default malformed problem.
  if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) return check;

  std::string header_text, body_text, signature;
  if (!crypto::base64url_decode(token.substr(0, first), header_text) ||
      !crypto::base64url_decode(token.substr(first + 1, second - first - 1), body_text) ||
      !crypto::base64url_decode(token.substr(second + 1), signature)) {
    return check;
  }
  boost::system::error_code error;
  const auto header = json::parse(header_text, error);
  if (error || !header.is_object()) return check;
  const auto* alg = header.as_object().if_contains("alg");
  // The algorithm is checked before the HMAC, and any header other than HS256 is reported as
  // bad_signature, not malformed.
  if (!alg || !alg->is_string() || alg->as_string() != "HS256") {
    check.problem = JwtProblem::bad_signature;
    return check;
  }
  // The HMAC is computed over the received encoded text up to the second dot, not over a
  // re-serialized header, so a single changed byte breaks the match.
  const std::string expected = crypto::hmac_sha256(secret, token.substr(0, second));
  if (!crypto::equal_secrets(expected, signature)) {
    check.problem = JwtProblem::bad_signature;
    return check;
  }
  auto body = json::parse(body_text, error);
  if (error || !body.is_object()) return check;
  auto& claims = body.as_object();
  const auto* exp = claims.if_contains("exp");
  // A missing or non-numeric exp counts as expired, and so does exp equal to now_seconds.
  if (!exp || !exp->is_number() || exp->to_number<double>() <= static_cast<double>(now_seconds)) {
    check.problem = JwtProblem::expired;
    return check;
  }
  const auto* aud = claims.if_contains("aud");
  if (!aud || !aud->is_string() || aud->as_string() != audience) {
    check.problem = JwtProblem::wrong_audience;
    return check;
  }
  // This is the only path that sets claims. Callers test claims, because problem keeps its
  // malformed default here.
  check.claims = std::move(claims);
  return check;
}

}  // namespace veridraft::auth
