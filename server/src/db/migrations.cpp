#include "db/migrations.hpp"

#include "crypto/tokens.hpp"

#include <spdlog/spdlog.h>

#include <string>
#include <vector>

namespace veridraft::db {
namespace {

struct Migration {
  int version;
  const char* name;
  const char* sql;  // {json} {bool} {real} {int} are replaced per dialect
  // Row rewrites SQL cannot express in both dialects; runs in the migration's transaction.
  void (*after)(Connection&) = nullptr;
};

// Folders, tags, version sets and member groups; invitation tokens kept only as digests (the
// raw token column stays, always empty, so a new invitation can show its token once).
constexpr const char* kProjectOrganisation = R"sql(
CREATE TABLE project_folders (
  id text PRIMARY KEY,
  owner_id text NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE,
  name text NOT NULL,
  created_at text NOT NULL
);
CREATE INDEX project_folders_owner ON project_folders(owner_id, created_at);
CREATE TABLE project_tags (
  id text PRIMARY KEY,
  project_id text NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  name text NOT NULL,
  color text NOT NULL DEFAULT '#6b7280',
  created_at text NOT NULL
);
CREATE INDEX project_tags_project ON project_tags(project_id, name);
CREATE TABLE sheet_tags (
  id text PRIMARY KEY,
  sheet_id text NOT NULL REFERENCES sheets(id) ON DELETE CASCADE,
  tag_id text NOT NULL REFERENCES project_tags(id) ON DELETE CASCADE,
  project_id text NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  created_at text NOT NULL,
  CONSTRAINT uq_sheet_tags_sheet_tag UNIQUE (sheet_id, tag_id)
);
CREATE INDEX sheet_tags_project ON sheet_tags(project_id);
CREATE TABLE version_sets (
  id text PRIMARY KEY,
  project_id text NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  name text NOT NULL,
  issue_date text,
  created_at text NOT NULL
);
CREATE INDEX version_sets_project ON version_sets(project_id);
CREATE TABLE project_groups (
  id text PRIMARY KEY,
  project_id text NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  name text NOT NULL,
  color text,
  created_at text NOT NULL
);
CREATE INDEX project_groups_project ON project_groups(project_id, name);
CREATE TABLE project_group_members (
  id text PRIMARY KEY,
  group_id text NOT NULL REFERENCES project_groups(id) ON DELETE CASCADE,
  user_id text NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE,
  project_id text NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  created_at text NOT NULL,
  CONSTRAINT uq_project_group_members_user UNIQUE (group_id, user_id)
);
CREATE INDEX project_group_members_project ON project_group_members(project_id, user_id);
CREATE TABLE storage_removals (
  path text PRIMARY KEY,
  project_id text NOT NULL,
  queued_at text NOT NULL
);
ALTER TABLE invitations RENAME COLUMN token TO token_digest;
ALTER TABLE invitations ADD COLUMN token text;
ALTER TABLE invitations ADD COLUMN accepted_at text;
ALTER TABLE invitations ADD COLUMN accepted_by text;
CREATE INDEX invitations_email ON invitations(email);
CREATE INDEX sheets_project_current ON sheets(project_id, is_current, created_at);
)sql";

// Proven e-mail, sessions that end and durable storage: confirmation state on accounts (accounts
// made before confirmation existed count as confirmed), how a session began and when it was last
// refreshed, when a refresh token was spent, the address of error reports, and the file name each
// object's bytes live under (a new name per write, so an overwrite never touches the old bytes
// before its commit) with the queue of replaced files.
constexpr const char* kTrust = R"sql(
ALTER TABLE auth_users ADD COLUMN email_confirmed_at text;
UPDATE auth_users SET email_confirmed_at = created_at;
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

// Tokens written before digests were kept are replaced by their digest, so their links still work.
void hash_invitation_tokens(Connection& connection) {
  const auto rows = connection.exec("SELECT id, token_digest FROM invitations");
  for (const auto& row : rows.rows) {
    connection.exec("UPDATE invitations SET token_digest = $2 WHERE id = $1",
                    {Param::of(row[0].value_or("")), Param::of(crypto::sha256_hex(row[1].value_or("")))});
  }
}

// Append only: a migration once released is never edited.
const std::vector<Migration>& migrations() {
  static const std::vector<Migration> list{
      {1, "auth", R"sql(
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
)sql"},
      {2, "projects", R"sql(
CREATE TABLE projects (
  id text PRIMARY KEY,
  name text NOT NULL,
  site text,
  client text,
  code text,
  color text,
  favorite {bool} NOT NULL DEFAULT false,
  folder_id text,
  org_id text,
  lat {real},
  lng {real},
  owner_id text NOT NULL,
  created_at text NOT NULL,
  updated_at text NOT NULL
);
CREATE TABLE project_members (
  id text PRIMARY KEY,
  project_id text NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  user_id text NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE,
  role text NOT NULL CHECK (role IN ('owner', 'editor', 'reviewer', 'viewer')),
  status text NOT NULL DEFAULT 'active',
  invited_by text,
  created_at text NOT NULL,
  CONSTRAINT uq_project_members_user UNIQUE (project_id, user_id)
);
CREATE INDEX project_members_user ON project_members(user_id, project_id);
CREATE TABLE invitations (
  id text PRIMARY KEY,
  project_id text NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  email text NOT NULL,
  role text NOT NULL CHECK (role IN ('owner', 'editor', 'reviewer', 'viewer')),
  token text NOT NULL,
  status text NOT NULL DEFAULT 'pending',
  invited_by text,
  created_at text NOT NULL,
  expires_at text,
  CONSTRAINT uq_invitations_token UNIQUE (token)
);
CREATE INDEX invitations_project ON invitations(project_id);
CREATE TABLE sheets (
  id text PRIMARY KEY,
  project_id text NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  name text NOT NULL DEFAULT '',
  code text,
  set_name text,
  scale text,
  page_count {int} NOT NULL DEFAULT 1,
  sheet_no text,
  version_no {int} NOT NULL DEFAULT 1,
  is_current {bool} NOT NULL DEFAULT true,
  version_set_id text,
  superseded_by text,
  revision text,
  calibration {json} NOT NULL DEFAULT '{}',
  discipline text,
  floor text,
  zone text,
  review_status_counts {json} NOT NULL DEFAULT '{}',
  thumbnail_path text,
  locked_at text,
  locked_by text,
  storage_path text,
  scan_status text,
  file_type text,
  markup_count {int} NOT NULL DEFAULT 0,
  created_at text NOT NULL,
  updated_at text NOT NULL,
  CONSTRAINT uq_sheets_chain_version UNIQUE (project_id, sheet_no, version_no)
);
CREATE INDEX sheets_project ON sheets(project_id);
CREATE TABLE markups (
  id text PRIMARY KEY,
  sheet_id text NOT NULL REFERENCES sheets(id) ON DELETE CASCADE,
  project_id text NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  ann_id text NOT NULL,
  kind text,
  payload {json} NOT NULL DEFAULT '{}',
  page_index {int} NOT NULL DEFAULT 0,
  layer text,
  review_status text NOT NULL DEFAULT 'none',
  author text,
  visibility text NOT NULL DEFAULT 'private',
  published_by text,
  published_at text,
  created_at text NOT NULL,
  updated_at text NOT NULL,
  deleted_at text,
  deleted_by text,
  foreign_edit_at text,
  author_version_at text,
  CONSTRAINT uq_markups_sheet_ann UNIQUE (sheet_id, ann_id)
);
CREATE INDEX markups_sheet_live ON markups(sheet_id, deleted_at);
CREATE INDEX markups_project ON markups(project_id);
)sql"},
      {3, "feedback", R"sql(
CREATE TABLE voc_submissions (
  id text PRIMARY KEY,
  user_id text NOT NULL,
  type text NOT NULL,
  title text NOT NULL,
  body text NOT NULL DEFAULT '',
  project_id text,
  created_at text NOT NULL
);
CREATE TABLE error_events (
  id text PRIMARY KEY,
  user_id text,
  session_id text,
  bundle_hash text,
  event {json} NOT NULL,
  created_at text NOT NULL
);
)sql"},
      {4, "storage", R"sql(
CREATE TABLE storage_objects (
  id text PRIMARY KEY,
  bucket_id text NOT NULL,
  name text NOT NULL,
  owner text,
  content_type text NOT NULL,
  cache_control text,
  size {int} NOT NULL,
  created_at text NOT NULL,
  updated_at text NOT NULL,
  CONSTRAINT uq_storage_objects_name UNIQUE (bucket_id, name)
);
)sql"},
      {5, "project_organisation", kProjectOrganisation, hash_invitation_tokens},
      {6, "trust", kTrust},
  };
  return list;
}

std::string for_dialect(std::string sql, Dialect dialect) {
  const bool pg = dialect == Dialect::postgres;
  const std::pair<const char*, const char*> replacements[] = {
      {"{json}", pg ? "jsonb" : "text"},
      {"{bool}", pg ? "boolean" : "integer"},
      {"{real}", pg ? "double precision" : "real"},
      {"{int}", pg ? "bigint" : "integer"},
  };
  for (const auto& [from, to] : replacements) {
    for (auto at = sql.find(from); at != std::string::npos; at = sql.find(from, at)) {
      sql.replace(at, std::string_view{from}.size(), to);
    }
  }
  return sql;
}

}  // namespace

void migrate(Database& database) {
  // Every step holds the same lock: instances starting together on one PostgreSQL database would
  // otherwise race even on CREATE TABLE IF NOT EXISTS (a duplicate pg_type row).
  const auto lock = [](Connection& connection) {
    if (connection.dialect() != Dialect::postgres) return;
    // A migration may take longer than any request's statement is allowed to.
    connection.exec_script("SET LOCAL statement_timeout = 0");
    connection.exec("SELECT pg_advisory_xact_lock(7261001)");
  };
  database.transaction([&](Connection& connection) {
    lock(connection);
    connection.exec_script(
        "CREATE TABLE IF NOT EXISTS schema_migrations (version integer PRIMARY KEY, name text NOT NULL, "
        "applied_at text NOT NULL)");
  });
  for (const auto& migration : migrations()) {
    database.transaction([&](Connection& connection) {
      lock(connection);
      const auto done = connection.exec("SELECT 1 FROM schema_migrations WHERE version = $1",
                                        {Param::of(migration.version)});
      if (!done.empty()) return;
      spdlog::info("[db] migration {} {}", migration.version, migration.name);
      connection.exec_script(for_dialect(migration.sql, connection.dialect()));
      if (migration.after) migration.after(connection);
      connection.exec("INSERT INTO schema_migrations (version, name, applied_at) VALUES ($1, $2, $3)",
                      {Param::of(migration.version), Param::of(migration.name), Param::of("now")});
    });
  }
}

}  // namespace veridraft::db
