/*
 * Tests sign_jwt and verify_jwt. A token verifies only with its own secret, the expected audience
 * and a time before exp. Each refusal gives no claims and names its JwtProblem.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "auth/jwt.hpp"

using namespace veridraft::auth;

namespace {
boost::json::object claims(const char* audience, std::int64_t exp) {
  return {{"sub", "u1"}, {"aud", audience}, {"exp", exp}, {"role", "authenticated"}};
}
}  // namespace

TEST(Jwt, AcceptsItsOwnTokensAndRefusesTamperedOnes) {
  const std::string token = sign_jwt(claims("authenticated", 2000), "secret");
  // A now of 1000 is before the exp of 2000, so this token must pass.
  const auto ok = verify_jwt(token, "secret", "authenticated", 1000);
  ASSERT_TRUE(ok.claims);
  EXPECT_EQ(ok.claims->at("sub").as_string(), "u1");

  struct Case {
    std::string token;
    std::string secret;
    std::string audience;
    std::int64_t now;
    JwtProblem problem;
  };
  std::string tampered = token;
  // Flips one bit three characters into the payload, so the signature no longer matches.
  tampered[tampered.find('.') + 3] ^= 1;
  // now equal to exp already counts as expired. Two parts is malformed, while a token with an
  // empty signature part is reported as a bad signature.
  const Case cases[] = {
      {token, "other secret", "authenticated", 1000, JwtProblem::bad_signature},
      {token, "secret", "authenticated", 2000, JwtProblem::expired},
      {token, "secret", "service", 1000, JwtProblem::wrong_audience},
      {tampered, "secret", "authenticated", 1000, JwtProblem::bad_signature},
      {"a.b", "secret", "authenticated", 1000, JwtProblem::malformed},
      {"eyJhbGciOiJub25lIn0.eyJzdWIiOiJ1MSJ9.", "secret", "authenticated", 1000, JwtProblem::bad_signature},
  };
  for (const auto& c : cases) {
    const auto check = verify_jwt(c.token, c.secret, c.audience, c.now);
    EXPECT_FALSE(check.claims) << c.token;
    EXPECT_EQ(check.problem, c.problem) << c.token;
  }
}
