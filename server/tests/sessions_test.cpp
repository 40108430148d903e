#include <gtest/gtest.h>

#include <thread>

#include "api/api_error.hpp"
#include "api/session_check.hpp"
#include "auth/accounts.hpp"
#include "temp_database.hpp"

namespace veridraft::auth {
namespace {

const api::Keys kKeys{"publishable", "secret", "a-signing-secret-long-enough-for-tests-0123456789"};

struct Signed {
  std::string session_id;
  std::string refresh_token;
};

Signed sign_in(db::Database& database, const std::string& email) {
  return database.transaction([&](db::Connection& connection) {
    auto user = find_user_by_email(connection, email);
    if (!user) user = create_user(connection, email, "hash", {}, true);
    const auto session = start_session(connection, *user, kKeys, SessionMethod::password);
    const auto session_id = connection.exec(
        "SELECT id FROM auth_sessions WHERE user_id = $1 ORDER BY created_at DESC LIMIT 1", {db::Param::of(user->id)});
    return Signed{*session_id.at(0, "id"), std::string{session.at("refresh_token").as_string()}};
  });
}

// The refusal code of one refresh, or "" when it gave a new session.
std::string refresh_code(db::Database& database, const std::string& token, const SessionPolicy& policy) {
  std::string code;
  database.transaction([&](db::Connection& connection) {
    try {
      refresh_session(connection, token, kKeys, policy);
    } catch (const api::ApiError& error) {
      code = error.code();
    }
  });
  return code;
}

bool active(db::Database& database, const std::string& session_id, const SessionPolicy& policy = {}) {
  return database.transaction(
      [&](db::Connection& connection) { return session_active(connection, session_id, policy); }, false);
}

TEST(Sessions, EndAfterIdlenessOrLifetime) {
  test::TempDatabase temp;
  auto& database = *temp.database;
  struct Case {
    const char* name;
    SessionPolicy policy;
    const char* code;
  };
  const Case cases[] = {
      {"within both limits", {}, ""},
      {"unused longer than the idle time", {.idle = std::chrono::seconds(0)}, "session_expired"},
      {"older than its lifetime", {.lifetime = std::chrono::seconds(0)}, "session_expired"},
  };
  for (const auto& c : cases) {
    const auto signed_in = sign_in(database, std::string{"user-"} + c.name + "@example.com");
    EXPECT_EQ(refresh_code(database, signed_in.refresh_token, c.policy), c.code) << c.name;
    // An expired session is ended for good, whatever the policy later.
    EXPECT_EQ(active(database, signed_in.session_id), std::string{c.code}.empty()) << c.name;
  }
}

TEST(Sessions, ReuseWithinTheGraceIsARaceAndLaterALeak) {
  test::TempDatabase temp;
  auto& database = *temp.database;
  const auto signed_in = sign_in(database, "reuse@example.com");
  const SessionPolicy patient{.reuse_grace = std::chrono::hours(1)};
  ASSERT_EQ(refresh_code(database, signed_in.refresh_token, patient), "");
  // The client's own second request: refused, the session lives on.
  EXPECT_EQ(refresh_code(database, signed_in.refresh_token, patient), "refresh_token_already_used");
  EXPECT_TRUE(active(database, signed_in.session_id));
  // Used again after the grace: the token leaked, the whole session ends.
  const SessionPolicy strict{.reuse_grace = std::chrono::seconds(0)};
  EXPECT_EQ(refresh_code(database, signed_in.refresh_token, strict), "refresh_token_already_used");
  EXPECT_FALSE(active(database, signed_in.session_id));
}

TEST(Sessions, PurgeRemovesEndedSessionsAndSpentLinks) {
  test::TempDatabase temp;
  auto& database = *temp.database;
  const auto ended = sign_in(database, "ended@example.com");
  const auto live = sign_in(database, "live@example.com");
  database.transaction([&](db::Connection& connection) {
    connection.exec("UPDATE auth_sessions SET revoked_at = '2000-01-01T00:00:00.000000Z' WHERE id = $1",
                    {db::Param::of(ended.session_id)});
    connection.exec(
        "INSERT INTO auth_one_time_tokens (digest, kind, expires_at) VALUES ('old', 'oauth_state', "
        "'2000-01-01T00:00:00.000000Z')");
  });
  const auto removed = database.transaction(
      [&](db::Connection& connection) { return purge_ended_auth_records(connection, SessionPolicy{}); });
  EXPECT_EQ(removed, 2u);
  const auto left = database.transaction(
      [&](db::Connection& connection) {
        return connection.exec(
            "SELECT (SELECT count(*) FROM auth_sessions), (SELECT count(*) FROM "
            "auth_refresh_tokens), (SELECT count(*) FROM auth_one_time_tokens)");
      },
      false);
  EXPECT_EQ(left.rows.at(0), (std::vector<std::optional<std::string>>{"1", "1", "0"}));
  EXPECT_TRUE(active(database, live.session_id));
}

TEST(SessionCheck, RemembersBrieflyAndForgetsOnRequest) {
  test::TempDatabase temp;
  auto& database = *temp.database;
  const auto signed_in = sign_in(database, "check@example.com");
  const api::SessionCheck check{database, std::chrono::seconds(60), std::chrono::hours(24)};
  EXPECT_TRUE(check.open(signed_in.session_id));
  EXPECT_FALSE(check.open("no-such-session"));
  EXPECT_FALSE(check.open(""));
  database.transaction([&](db::Connection& connection) { revoke_session(connection, signed_in.session_id); });
  EXPECT_TRUE(check.open(signed_in.session_id)) << "remembered for up to a minute here";
  const auto user = database.transaction(
      [&](db::Connection& connection) { return *find_user_by_email(connection, "check@example.com"); }, false);
  check.forget_user(user.id);
  EXPECT_FALSE(check.open(signed_in.session_id));
}

}  // namespace
}  // namespace veridraft::auth
