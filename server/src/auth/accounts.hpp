#pragma once

#include <boost/json/object.hpp>

#include <chrono>
#include <optional>
#include <string>

#include "api/caller.hpp"
#include "db/connection.hpp"

namespace veridraft::auth {

struct UserRecord {
  std::string id;
  std::string email;
  std::string password_hash;  // empty: no password (social sign-in, or not yet confirmed)
  boost::json::object metadata;
  std::string created_at;
  std::string updated_at;
  std::string last_sign_in_at;
  std::string email_confirmed_at;  // empty until the address is proven
  bool confirmed() const { return !email_confirmed_at.empty(); }
};

inline constexpr int kAccessTokenSeconds = 3600;

// How a session began. A recovery session may set a new password without the old one.
enum class SessionMethod { password, signup, recovery, oauth };

// When sessions end: a refresh token unused for `idle` dies, and every session `lifetime` after it
// began. Two refreshes of one token within `reuse_grace` are a race between the client's own
// requests (one wins, the other is refused); a later reuse means the token leaked and ends the
// session.
struct SessionPolicy {
  std::chrono::seconds idle = std::chrono::hours(7 * 24);
  std::chrono::seconds lifetime = std::chrono::hours(30 * 24);
  std::chrono::seconds reuse_grace = std::chrono::seconds(10);
};

// Account storage. Every function runs on the caller's connection, inside its transaction, and
// throws db::DbError on database failures.
std::optional<UserRecord> find_user_by_email(db::Connection& connection, const std::string& email);
std::optional<UserRecord> find_user(db::Connection& connection, const std::string& id);
// Creates the account and its profile (name from the metadata), confirmed or not. Throws ApiError
// 422 when the address is taken.
UserRecord create_user(db::Connection& connection, const std::string& email, const std::string& password_hash,
                       const boost::json::object& metadata, bool confirmed);
void save_user(db::Connection& connection, const UserRecord& user);
// Marks the address as proven (a confirmation, recovery or verified social link) and drops every
// other pending sign-up of that address: whoever asked for them, they no longer decide anything.
void confirm_email(db::Connection& connection, UserRecord& user);

// A new session for the user: {access_token, token_type, expires_in, expires_at, refresh_token, user}.
boost::json::object start_session(db::Connection& connection, const UserRecord& user, const api::Keys& keys,
                                  SessionMethod method);
// Spends a refresh token and returns the next session. Throws ApiError 400 for unknown, spent,
// idle, expired or revoked tokens (see SessionPolicy for when a reuse ends the session).
boost::json::object refresh_session(db::Connection& connection, const std::string& refresh_token, const api::Keys& keys,
                                    const SessionPolicy& policy);
bool session_active(db::Connection& connection, const std::string& session_id, const SessionPolicy& policy);
// How the session began, or nothing when it is unknown.
std::optional<SessionMethod> session_method(db::Connection& connection, const std::string& session_id,
                                            std::string* started_at = nullptr);
void set_session_method(db::Connection& connection, const std::string& session_id, SessionMethod method);
void revoke_session(db::Connection& connection, const std::string& session_id);
void revoke_user_sessions(db::Connection& connection, const std::string& user_id, const std::string& except = {});

// One-time link tokens (stored as digests). issue returns the token to put in the link.
// user_id may be empty (an OAuth state before the user is known); payload is JSON text or empty.
std::string issue_link_token(db::Connection& connection, const std::string& user_id, const std::string& kind,
                             const std::string& redirect_to, int valid_seconds, const std::string& payload = {});
struct LinkToken {
  std::string user_id;
  std::string redirect_to;
  std::string payload;
};
// Spends the token; nothing when it is unknown, spent, expired or of another kind.
std::optional<LinkToken> spend_link_token(db::Connection& connection, const std::string& token,
                                          const std::string& kind);
// The payload of the user's newest unspent, unexpired token of this kind, or nothing.
std::optional<std::string> latest_link_payload(db::Connection& connection, const std::string& user_id,
                                               const std::string& kind);

// Deletes what no longer decides anything: link tokens spent or expired a day ago, and sessions
// (with their refresh tokens) that ended by revocation or lifetime. Returns the rows removed.
std::size_t purge_ended_auth_records(db::Connection& connection, const SessionPolicy& policy);

boost::json::object user_json(const UserRecord& user);
// The display name the metadata gives (name, else full_name), or empty.
std::string metadata_name(const boost::json::object& metadata);

}  // namespace veridraft::auth
