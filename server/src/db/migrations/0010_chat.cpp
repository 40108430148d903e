/*
 * Creates the project chat tables and gives each existing project its default channel. The partial
 * unique index uq_channels_default allows one default channel per project. add_default_channels
 * runs after the script and inserts only where none exists, so it never conflicts with that index.
 * dm_key is null on other channels, and nulls never collide in uq_channels_dm, so only
 * direct-message keys are held unique. A drawing ref keeps its row, with sheet_id set to null,
 * when its sheet is deleted.
 */
#include "db/migrations/migration.hpp"

#include "clock/iso_time.hpp"
#include "crypto/tokens.hpp"

namespace veridraft::db {
namespace {

// Project chat: channels (public, private and direct messages, one default channel per project),
// read marks and private membership, messages with soft deletes and edits, drawing locations and
// reactions (one per user, message and emoji).
constexpr const char* kSql = R"sql(
CREATE TABLE channels (
  id text PRIMARY KEY,
  project_id text NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  name text NOT NULL,
  topic text,
  kind text NOT NULL DEFAULT 'public',
  is_default {bool} NOT NULL DEFAULT false,
  is_dm {bool} NOT NULL DEFAULT false,
  dm_key text,
  archived_at text,
  created_by text,
  created_at text NOT NULL,
  CONSTRAINT uq_channels_dm UNIQUE (project_id, dm_key)
);
CREATE UNIQUE INDEX uq_channels_default ON channels(project_id) WHERE is_default;
CREATE TABLE channel_members (
  id text PRIMARY KEY,
  channel_id text NOT NULL REFERENCES channels(id) ON DELETE CASCADE,
  project_id text NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  user_id text NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE,
  last_read_at text,
  created_at text NOT NULL,
  CONSTRAINT uq_channel_members_user UNIQUE (channel_id, user_id)
);
CREATE INDEX channel_members_user ON channel_members(user_id, project_id);
CREATE TABLE messages (
  id text PRIMARY KEY,
  channel_id text NOT NULL REFERENCES channels(id) ON DELETE CASCADE,
  project_id text NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  author text,
  body text NOT NULL,
  created_at text NOT NULL,
  edited_at text,
  deleted_at text
);
CREATE INDEX messages_channel ON messages(channel_id, created_at);
CREATE INDEX messages_project ON messages(project_id, created_at);
CREATE TABLE message_drawing_refs (
  id text PRIMARY KEY,
  message_id text NOT NULL REFERENCES messages(id) ON DELETE CASCADE,
  channel_id text NOT NULL REFERENCES channels(id) ON DELETE CASCADE,
  project_id text NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  chain_id text,
  sheet_id text REFERENCES sheets(id) ON DELETE SET NULL,
  page_index {int} NOT NULL DEFAULT 0,
  pin_x {real} NOT NULL,
  pin_y {real} NOT NULL,
  label text,
  created_at text NOT NULL
);
CREATE INDEX message_drawing_refs_channel ON message_drawing_refs(channel_id);
CREATE TABLE message_reactions (
  id text PRIMARY KEY,
  message_id text NOT NULL REFERENCES messages(id) ON DELETE CASCADE,
  channel_id text NOT NULL REFERENCES channels(id) ON DELETE CASCADE,
  project_id text NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  user_id text NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE,
  emoji text NOT NULL,
  created_at text NOT NULL,
  CONSTRAINT uq_message_reactions_user UNIQUE (message_id, user_id, emoji)
);
CREATE INDEX message_reactions_channel ON message_reactions(channel_id);
)sql";

// Projects made before chat existed get their default channel.
void add_default_channels(Connection& connection) {
  // Projects that already have a default channel are left out, so the step adds at most one per
  // project.
  const auto projects = connection.exec(
      "SELECT p.id FROM projects p WHERE NOT EXISTS (SELECT 1 FROM channels c WHERE c.project_id = p.id "
      "AND c.is_default)");
  // An empty result, as on a fresh database, inserts nothing.
  for (const auto& row : projects.rows) {
    // Each channel gets a new random id, the fixed default name and the current time, not the
    // project's creation time.
    connection.exec(
        "INSERT INTO channels (id, project_id, name, kind, is_default, is_dm, created_at) VALUES ($1, $2, $3, "
        "'public', true, false, $4)",
        {Param::of(crypto::random_uuid()), Param::of(row[0].value_or("")), Param::of("일반"),
         Param::of(clock::now_iso())});
  }
}

}  // namespace

// Pairs the script with add_default_channels, which migrate runs after it.
Migration migration_0010_chat() { return {10, "chat", kSql, add_default_channels}; }

}  // namespace veridraft::db
