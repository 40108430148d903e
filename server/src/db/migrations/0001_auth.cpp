/*
 * Creates the account tables. Deleting a user removes its sessions (and, through them, their
 * refresh tokens), its one-time tokens and its profile.
 */
#include "db/migrations/migration.hpp"

namespace veridraft::db {

// Accounts, sessions, refresh and one-time tokens, profiles.
Migration migration_0001_auth() {
  // Refresh and one-time tokens are stored only as their digest, which is the primary key. All
  // times are text, a one-time token's user_id may be null, and a profile shares its user's id.
  return {1, "auth", R"sql(
CREATE TABLE auth_users (
  id text PRIMARY KEY,
  email text NOT NULL UNIQUE,
  password_hash text,
  user_metadata {json} NOT NULL DEFAULT '{}',
  created_at text NOT NULL,
  updated_at text NOT NULL,
  last_sign_in_at text,
  welcome_sent_at text
);
CREATE TABLE auth_sessions (
  id text PRIMARY KEY,
  user_id text NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE,
  created_at text NOT NULL,
  revoked_at text
);
CREATE INDEX auth_sessions_user ON auth_sessions(user_id);
CREATE TABLE auth_refresh_tokens (
  digest text PRIMARY KEY,
  session_id text NOT NULL REFERENCES auth_sessions(id) ON DELETE CASCADE,
  spent {bool} NOT NULL DEFAULT false,
  created_at text NOT NULL
);
CREATE INDEX auth_refresh_tokens_session ON auth_refresh_tokens(session_id);
CREATE TABLE auth_one_time_tokens (
  digest text PRIMARY KEY,
  user_id text REFERENCES auth_users(id) ON DELETE CASCADE,
  kind text NOT NULL,
  redirect_to text,
  payload {json},
  expires_at text NOT NULL,
  used_at text
);
CREATE TABLE profiles (
  id text PRIMARY KEY REFERENCES auth_users(id) ON DELETE CASCADE,
  name text,
  email text,
  created_at text NOT NULL,
  updated_at text NOT NULL
);
)sql"};
}

}  // namespace veridraft::db
