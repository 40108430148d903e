/*
 * Adds project folders, tags, version sets, member groups and a removal queue with one row per
 * stored path, and moves invitation tokens to digests. The script renames token to token_digest
 * and adds a fresh token column. hash_invitation_tokens then runs after the script in the same
 * transaction and hashes the raw values now sitting in token_digest.
 */
#include "crypto/tokens.hpp"
#include "db/migrations/migration.hpp"

namespace veridraft::db {
namespace {

// Folders, tags, version sets and member groups; invitation tokens kept only as digests (the
// raw token column stays, always empty, so a new invitation can show its token once).
constexpr const char* kSql = R"sql(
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

// Tokens written before digests were kept are replaced by their digest, so their links still work.
void hash_invitation_tokens(Connection& connection) {
  // After the rename, token_digest still holds each raw token written before this migration.
  const auto rows = connection.exec("SELECT id, token_digest FROM invitations");
  // Each row must be hashed exactly once, because a second pass would hash a digest. Only the
  // recorded version in schema_migrations keeps this step from running again.
  for (const auto& row : rows.rows) {
    // A null token is hashed as an empty string rather than left null.
    connection.exec("UPDATE invitations SET token_digest = $2 WHERE id = $1",
                    {Param::of(row[0].value_or("")), Param::of(crypto::sha256_hex(row[1].value_or("")))});
  }
}

}  // namespace

// Supplies both the script and the after step, which migrate runs in that order.
Migration migration_0005_project_organisation() { return {5, "project_organisation", kSql, hash_invitation_tokens}; }

}  // namespace veridraft::db
