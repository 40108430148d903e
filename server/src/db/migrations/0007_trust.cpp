#include "db/migrations/migration.hpp"

namespace veridraft::db {
namespace {

// Proven e-mail, sessions that end and durable storage: confirmation state on accounts (accounts
// made before confirmation existed count as confirmed), how a session began and when it was last
// refreshed, when a refresh token was spent, the address of error reports, and the file name each
// object's bytes live under (a new name per write, so an overwrite never touches the old bytes
// before its commit) with the queue of replaced files. Profile addresses, once writable by their
// users, are taken again from the accounts.
constexpr const char* kSql = R"sql(
ALTER TABLE auth_users ADD COLUMN email_confirmed_at text;
UPDATE auth_users SET email_confirmed_at = created_at;
UPDATE profiles SET email = (SELECT u.email FROM auth_users u WHERE u.id = profiles.id);
ALTER TABLE auth_sessions ADD COLUMN method text NOT NULL DEFAULT 'password';
ALTER TABLE auth_sessions ADD COLUMN refreshed_at text;
CREATE INDEX auth_sessions_created ON auth_sessions(created_at);
ALTER TABLE auth_refresh_tokens ADD COLUMN spent_at text;
CREATE INDEX auth_one_time_tokens_expiry ON auth_one_time_tokens(expires_at);
CREATE INDEX auth_one_time_tokens_user ON auth_one_time_tokens(user_id, kind);
ALTER TABLE error_events ADD COLUMN address text;
CREATE INDEX error_events_address ON error_events(address, created_at);
CREATE INDEX error_events_created ON error_events(created_at);
ALTER TABLE storage_objects ADD COLUMN blob text;
CREATE TABLE storage_blob_removals (
  bucket_id text NOT NULL,
  blob text NOT NULL,
  queued_at text NOT NULL,
  PRIMARY KEY (bucket_id, blob)
);
)sql";

}  // namespace

Migration migration_0007_trust() { return {7, "trust", kSql}; }

}  // namespace veridraft::db
