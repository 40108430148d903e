#pragma once

#include <boost/json/object.hpp>

#include <optional>
#include <string>

#include "api/caller.hpp"
#include "db/connection.hpp"

namespace veridraft::auth {

struct UserRecord {
  std::string id;
  std::string email;
  std::string password_hash;
  boost::json::object metadata;
  std::string created_at;
  std::string updated_at;
  std::string last_sign_in_at;
};

inline constexpr int kAccessTokenSeconds = 3600;

// Account storage. Every function runs on the caller's connection, inside its transaction, and
// throws db::DbError on database failures.
std::optional<UserRecord> find_user_by_email(db::Connection& connection, const std::string& email);
std::optional<UserRecord> find_user(db::Connection& connection, const std::string& id);
// Creates the account and its profile (name from the metadata). Throws ApiError 422 when the
// address is taken.
UserRecord create_user(db::Connection& connection, const std::string& email, const std::string& password_hash,
                       const boost::json::object& metadata);
void save_user(db::Connection& connection, const UserRecord& user);

// A new session for the user: {access_token, token_type, expires_in, expires_at, refresh_token, user}.
boost::json::object start_session(db::Connection& connection, const UserRecord& user, const api::Keys& keys);
// Spends a refresh token and returns the next session. Reusing a spent token revokes its whole
// session (the token family). Throws ApiError 400 for unknown, spent or revoked tokens.
boost::json::object refresh_session(db::Connection& connection, const std::string& refresh_token,
                                    const api::Keys& keys);
bool session_active(db::Connection& connection, const std::string& session_id);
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

boost::json::object user_json(const UserRecord& user);
// The display name the metadata gives (name, else full_name), or empty.
std::string metadata_name(const boost::json::object& metadata);

}  // namespace veridraft::auth
