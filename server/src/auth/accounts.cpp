/*
 * Stores accounts, sessions, refresh tokens and one-time link tokens in SQL tables, and turns a
 * user and session into the JSON and signed access token that clients receive. start_session
 * writes a session row and its first refresh token; refresh_session later spends that token,
 * checks the session's lifetime and idle limits and adds the next token, so each successful
 * refresh spends one token and adds one. The tables hold only SHA-256 digests of tokens, so every
 * lookup hashes the presented token first and the raw value exists only in what is returned. Each
 * function works on the connection it is given and leaves commit or rollback to the caller.
 */
#include "auth/accounts.hpp"

#include <boost/json.hpp>

#include <chrono>

#include "api/api_error.hpp"
#include "auth/jwt.hpp"
#include "clock/iso_time.hpp"
#include "crypto/tokens.hpp"

namespace veridraft::auth {
namespace json = boost::json;
using db::Param;

namespace {

// The column list read_user expects; both user lookups select exactly these.
const char* kUserColumns =
    "id, email, password_hash, user_metadata, created_at, updated_at, last_sign_in_at, email_confirmed_at";

// Inverse of method_of below; the stored text is what method_of reads back, and password is the
// fallback in both directions.
std::string_view method_name(SessionMethod method) {
  switch (method) {
    case SessionMethod::signup:
      return "signup";
    case SessionMethod::recovery:
      return "recovery";
    case SessionMethod::oauth:
      return "oauth";
    case SessionMethod::password:
      break;
  }
  return "password";
}

// The moment `age` before now as ISO text, used as a cutoff that stored timestamps are compared
// against as strings.
std::string iso_ago(std::chrono::seconds age) { return clock::iso(std::chrono::system_clock::now() - age); }

// Reads row 0 only. id and email are dereferenced and must not be NULL; other NULL columns become
// empty strings, and metadata that is not a JSON object leaves an empty object.
UserRecord read_user(const db::Result& result) {
  UserRecord user;
  user.id = *result.at(0, "id");
  user.email = *result.at(0, "email");
  user.password_hash = result.at(0, "password_hash").value_or("");
  boost::system::error_code error;
  auto metadata = json::parse(result.at(0, "user_metadata").value_or("{}"), error);
  if (!error && metadata.is_object()) user.metadata = std::move(metadata.as_object());
  user.created_at = result.at(0, "created_at").value_or("");
  user.updated_at = result.at(0, "updated_at").value_or("");
  user.last_sign_in_at = result.at(0, "last_sign_in_at").value_or("");
  user.email_confirmed_at = result.at(0, "email_confirmed_at").value_or("");
  return user;
}

// The access token expires kAccessTokenSeconds after issue: issued at 1000 gives exp 4600 and
// expires_in 3600. app_metadata is always the fixed email provider, and amr carries the session's
// method name.
json::object session_json(const UserRecord& user, const std::string& session_id, const std::string& refresh_token,
                          const api::Keys& keys, SessionMethod method) {
  const auto now = std::chrono::system_clock::now();
  const auto issued = clock::unix_seconds(now);
  const auto expires = issued + kAccessTokenSeconds;
  const json::object claims{{"sub", user.id},
                            {"aud", api::kAudience},
                            {"role", "authenticated"},
                            {"email", user.email},
                            {"phone", ""},
                            {"app_metadata", json::object{{"provider", "email"}, {"providers", json::array{"email"}}}},
                            {"user_metadata", user.metadata},
                            {"session_id", session_id},
                            {"amr", json::array{json::object{{"method", method_name(method)}}}},
                            {"is_anonymous", false},
                            {"iat", issued},
                            {"exp", expires}};
  return json::object{{"access_token", sign_jwt(claims, keys.jwt_secret)},
                      {"token_type", "bearer"},
                      {"expires_in", kAccessTokenSeconds},
                      {"expires_at", expires},
                      {"refresh_token", refresh_token},
                      {"user", user_json(user)}};
}

// Only the digest is stored, so the returned token cannot be recovered later; refreshed_at on the
// session is moved to the same moment.
std::string new_refresh_token(db::Connection& connection, const std::string& session_id) {
  const std::string token = crypto::random_token(32);
  const std::string now = clock::now_iso();
  connection.exec("INSERT INTO auth_refresh_tokens (digest, session_id, spent, created_at) VALUES ($1, $2, $3, $4)",
                  {Param::of(crypto::sha256_hex(token)), Param::of(session_id), Param::of(false), Param::of(now)});
  connection.exec("UPDATE auth_sessions SET refreshed_at = $2 WHERE id = $1", {Param::of(session_id), Param::of(now)});
  return token;
}

// Any unrecognised or empty text reads as password.
SessionMethod method_of(std::string_view name) {
  if (name == "signup") return SessionMethod::signup;
  if (name == "recovery") return SessionMethod::recovery;
  if (name == "oauth") return SessionMethod::oauth;
  return SessionMethod::password;
}

// Every refusal is a 400 with its own code.
[[noreturn]] void refuse_refresh(const char* code, const char* message) {
  throw api::ApiError(http::Status::bad_request, code, message);
}

}  // namespace

// The first of name, then full_name, that is a non-empty string; anything else gives empty.
std::string metadata_name(const json::object& metadata) {
  for (const char* key : {"name", "full_name"}) {
    if (const auto* value = metadata.if_contains(key); value && value->is_string() && !value->as_string().empty()) {
      return std::string{value->as_string()};
    }
  }
  return {};
}

// Exact match on the stored text, so callers pass an already normalised address.
std::optional<UserRecord> find_user_by_email(db::Connection& connection, const std::string& email) {
  const auto result =
      connection.exec(std::string{"SELECT "} + kUserColumns + " FROM auth_users WHERE email = $1", {Param::of(email)});
  if (result.empty()) return std::nullopt;
  return read_user(result);
}

std::optional<UserRecord> find_user(db::Connection& connection, const std::string& id) {
  const auto result =
      connection.exec(std::string{"SELECT "} + kUserColumns + " FROM auth_users WHERE id = $1", {Param::of(id)});
  if (result.empty()) return std::nullopt;
  return read_user(result);
}

// The lookup and the insert share the caller's transaction. An empty hash is stored as NULL; a
// confirmed account gets email_confirmed_at equal to created_at.
UserRecord create_user(db::Connection& connection, const std::string& email, const std::string& password_hash,
                       const json::object& metadata, bool confirmed) {
  if (find_user_by_email(connection, email)) {
    throw api::ApiError(http::Status::unprocessable_entity, "user_already_exists", "User already registered");
  }
  UserRecord user;
  user.id = crypto::random_uuid();
  user.email = email;
  user.password_hash = password_hash;
  user.metadata = metadata;
  user.created_at = user.updated_at = clock::now_iso();
  if (confirmed) user.email_confirmed_at = user.created_at;
  connection.exec(
      "INSERT INTO auth_users (id, email, password_hash, user_metadata, created_at, updated_at, email_confirmed_at) "
      "VALUES ($1, $2, $3, $4, $5, $6, $7)",
      {Param::of(user.id), Param::of(email), password_hash.empty() ? Param::null() : Param::of(password_hash),
       Param::of(json::serialize(metadata)), Param::of(user.created_at), Param::of(user.updated_at),
       confirmed ? Param::of(user.email_confirmed_at) : Param::null()});
  // The profile's created_at and updated_at both take parameter $4.
  connection.exec(
      "INSERT INTO profiles (id, name, email, created_at, updated_at) VALUES ($1, $2, $3, $4, $4)",
      {Param::of(user.id), Param::of(metadata_name(metadata)), Param::of(email), Param::of(user.created_at)});
  return user;
}

// Email and confirmation are never written here; the profile's name follows the metadata, and an
// empty last_sign_in_at becomes NULL.
void save_user(db::Connection& connection, const UserRecord& user) {
  connection.exec(
      "UPDATE auth_users SET password_hash = $2, user_metadata = $3, updated_at = $4, last_sign_in_at = $5 "
      "WHERE id = $1",
      {Param::of(user.id), user.password_hash.empty() ? Param::null() : Param::of(user.password_hash),
       Param::of(json::serialize(user.metadata)), Param::of(user.updated_at),
       Param::optional(user.last_sign_in_at.empty() ? std::nullopt
                                                    : std::optional<std::string>{user.last_sign_in_at})});
  connection.exec("UPDATE profiles SET name = $2, updated_at = $3 WHERE id = $1",
                  {Param::of(user.id), Param::of(metadata_name(user.metadata)), Param::of(user.updated_at)});
}

// The timestamp is set only once, but the unused signup tokens are marked used on every call, even
// for an account already confirmed.
void confirm_email(db::Connection& connection, UserRecord& user) {
  if (!user.confirmed()) {
    user.email_confirmed_at = clock::now_iso();
    connection.exec("UPDATE auth_users SET email_confirmed_at = $2 WHERE id = $1",
                    {Param::of(user.id), Param::of(user.email_confirmed_at)});
  }
  connection.exec(
      "UPDATE auth_one_time_tokens SET used_at = $2 WHERE user_id = $1 AND kind = 'signup' AND used_at IS NULL",
      {Param::of(user.id), Param::of(clock::now_iso())});
}

// The session row goes in before its refresh token, which refers to it.
json::object start_session(db::Connection& connection, const UserRecord& user, const api::Keys& keys,
                           SessionMethod method) {
  const std::string session_id = crypto::random_uuid();
  connection.exec("INSERT INTO auth_sessions (id, user_id, created_at, method) VALUES ($1, $2, $3, $4)",
                  {Param::of(session_id), Param::of(user.id), Param::of(clock::now_iso()),
                   Param::of(std::string{method_name(method)})});
  return session_json(user, session_id, new_refresh_token(connection, session_id), keys, method);
}

// Checks run in order: token known, session not revoked, within lifetime and idle, token unspent,
// then the claim; only after all of them does a new token exist.
json::object refresh_session(db::Connection& connection, const std::string& refresh_token, const api::Keys& keys,
                             const SessionPolicy& policy) {
  const std::string digest = crypto::sha256_hex(refresh_token);
  const auto found = connection.exec(
      "SELECT t.session_id, t.spent, t.spent_at, t.created_at AS issued_at, s.user_id, s.revoked_at, "
      "s.created_at AS started_at, s.method FROM auth_refresh_tokens t "
      "JOIN auth_sessions s ON s.id = t.session_id WHERE t.digest = $1",
      {Param::of(digest)});
  if (found.empty()) refuse_refresh("refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
  const std::string session_id = *found.at(0, "session_id");
  if (found.at(0, "revoked_at")) refuse_refresh("session_not_found", "Invalid Refresh Token: Session Expired");
  // Timestamps compare as text; a missing value is an empty string, which sorts below any cutoff
  // and so counts as expired. With idle of 7 days, a token issued 8 days ago ends its session
  // here.
  if (found.at(0, "started_at").value_or("") <= iso_ago(policy.lifetime) ||
      found.at(0, "issued_at").value_or("") <= iso_ago(policy.idle)) {
    revoke_session(connection, session_id);
    throw api::ApiError(http::Status::bad_request, "session_expired", "Invalid Refresh Token: Session Expired");
  }
  const auto reused = [&](const std::string& spent_at) -> api::ApiError {
    // A spent token used again long after means it leaked: end the whole family. Within the grace
    // it is the client's own second request racing the first, which keeps its new token.
    if (spent_at.empty() || spent_at <= iso_ago(policy.reuse_grace)) revoke_session(connection, session_id);
    return api::ApiError(http::Status::bad_request, "refresh_token_already_used",
                         "Invalid Refresh Token: Already Used");
  };
  if (db::is_true(found.at(0, "spent"))) throw reused(found.at(0, "spent_at").value_or(""));
  // The claim is the only step that decides: of two refreshes at once exactly one updates the row.
  const auto claimed = connection.exec(
      "UPDATE auth_refresh_tokens SET spent = $2, spent_at = $3 WHERE digest = $1 AND spent = $4 RETURNING session_id",
      {Param::of(digest), Param::of(true), Param::of(clock::now_iso()), Param::of(false)});
  // Losing the claim means another request spent the token just now; passing the current time
  // keeps it inside the grace, so the session survives and only this request is refused.
  if (claimed.empty()) throw reused(clock::now_iso());
  const auto user = find_user(connection, *found.at(0, "user_id"));
  // The token is already claimed in this transaction when a missing user is refused.
  if (!user) refuse_refresh("user_not_found", "Invalid Refresh Token: User Not Found");
  return session_json(*user, session_id, new_refresh_token(connection, session_id), keys,
                      method_of(found.at(0, "method").value_or("")));
}

// Only revocation and lifetime count here; the idle limit applies to refresh tokens, not to access
// tokens checked through this.
bool session_active(db::Connection& connection, const std::string& session_id, const SessionPolicy& policy) {
  const auto result =
      connection.exec("SELECT 1 FROM auth_sessions WHERE id = $1 AND revoked_at IS NULL AND created_at > $2",
                      {Param::of(session_id), Param::of(iso_ago(policy.lifetime))});
  return !result.empty();
}

std::optional<SessionMethod> session_method(db::Connection& connection, const std::string& session_id,
                                            std::string* started_at) {
  const auto result =
      connection.exec("SELECT method, created_at FROM auth_sessions WHERE id = $1", {Param::of(session_id)});
  if (result.empty()) return std::nullopt;
  if (started_at) *started_at = result.at(0, "created_at").value_or("");
  return method_of(result.at(0, "method").value_or(""));
}

void set_session_method(db::Connection& connection, const std::string& session_id, SessionMethod method) {
  connection.exec("UPDATE auth_sessions SET method = $2 WHERE id = $1",
                  {Param::of(session_id), Param::of(std::string{method_name(method)})});
}

// An already revoked session keeps its first revocation time.
void revoke_session(db::Connection& connection, const std::string& session_id) {
  connection.exec("UPDATE auth_sessions SET revoked_at = $2 WHERE id = $1 AND revoked_at IS NULL",
                  {Param::of(session_id), Param::of(clock::now_iso())});
}

// With the default empty except, the id test excludes no session, so every open session of the
// user is revoked.
void revoke_user_sessions(db::Connection& connection, const std::string& user_id, const std::string& except) {
  connection.exec("UPDATE auth_sessions SET revoked_at = $2 WHERE user_id = $1 AND revoked_at IS NULL AND id <> $3",
                  {Param::of(user_id), Param::of(clock::now_iso()), Param::of(except)});
}

// The token lives valid_seconds from now; an empty user_id or payload is stored as NULL.
std::string issue_link_token(db::Connection& connection, const std::string& user_id, const std::string& kind,
                             const std::string& redirect_to, int valid_seconds, const std::string& payload) {
  const std::string token = crypto::random_token(32);
  const auto expires = std::chrono::system_clock::now() + std::chrono::seconds(valid_seconds);
  connection.exec(
      "INSERT INTO auth_one_time_tokens (digest, user_id, kind, redirect_to, expires_at, payload) "
      "VALUES ($1, $2, $3, $4, $5, $6)",
      {Param::of(crypto::sha256_hex(token)), user_id.empty() ? Param::null() : Param::of(user_id), Param::of(kind),
       Param::of(redirect_to), Param::of(clock::iso(expires)), payload.empty() ? Param::null() : Param::of(payload)});
  return token;
}

std::optional<LinkToken> spend_link_token(db::Connection& connection, const std::string& token,
                                          const std::string& kind) {
  // One UPDATE both checks and spends, so of two concurrent spends of one token only one gets a
  // row back.
  const auto result = connection.exec(
      "UPDATE auth_one_time_tokens SET used_at = $3 WHERE digest = $1 AND kind = $2 AND used_at IS NULL "
      "AND expires_at > $3 RETURNING user_id, redirect_to, payload",
      {Param::of(crypto::sha256_hex(token)), Param::of(kind), Param::of(clock::now_iso())});
  if (result.empty()) return std::nullopt;
  return LinkToken{result.at(0, "user_id").value_or(""), result.at(0, "redirect_to").value_or(""),
                   result.at(0, "payload").value_or("")};
}

// Reads without spending; when several tokens are open, the one with the latest expiry wins.
std::optional<std::string> latest_link_payload(db::Connection& connection, const std::string& user_id,
                                               const std::string& kind) {
  const auto result = connection.exec(
      "SELECT payload FROM auth_one_time_tokens WHERE user_id = $1 AND kind = $2 AND used_at IS NULL "
      "AND expires_at > $3 ORDER BY expires_at DESC LIMIT 1",
      {Param::of(user_id), Param::of(kind), Param::of(clock::now_iso())});
  if (result.empty()) return std::nullopt;
  return result.at(0, "payload").value_or("");
}

// Link tokens go once expired or used more than a day ago; sessions once revoked more than a day
// ago, or started more than a lifetime ago.
std::size_t purge_ended_auth_records(db::Connection& connection, const SessionPolicy& policy) {
  const std::string day_ago = iso_ago(std::chrono::hours(24));
  const auto tokens =
      connection.exec("DELETE FROM auth_one_time_tokens WHERE expires_at < $1 OR used_at < $1", {Param::of(day_ago)});
  // Refresh tokens go with their session (ON DELETE CASCADE).
  const auto sessions = connection.exec("DELETE FROM auth_sessions WHERE revoked_at < $1 OR created_at < $2",
                                        {Param::of(day_ago), Param::of(iso_ago(policy.lifetime))});
  return static_cast<std::size_t>(tokens.affected + sessions.affected);
}

// An unconfirmed account shows null for both email_confirmed_at and confirmed_at, and an empty
// last_sign_in_at shows null.
json::object user_json(const UserRecord& user) {
  return json::object{
      {"id", user.id},
      {"aud", api::kAudience},
      {"role", "authenticated"},
      {"email", user.email},
      {"email_confirmed_at", user.confirmed() ? json::value(user.email_confirmed_at) : json::value(nullptr)},
      {"confirmed_at", user.confirmed() ? json::value(user.email_confirmed_at) : json::value(nullptr)},
      {"phone", ""},
      {"last_sign_in_at", user.last_sign_in_at.empty() ? json::value(nullptr) : json::value(user.last_sign_in_at)},
      {"app_metadata", json::object{{"provider", "email"}, {"providers", json::array{"email"}}}},
      {"user_metadata", user.metadata},
      {"identities", json::array{}},
      {"created_at", user.created_at},
      {"updated_at", user.updated_at},
      {"is_anonymous", false},
  };
}

}  // namespace veridraft::auth
