/*
 * Creates notifications, acknowledgements, sheet comments and share links, each deleted with its
 * project, user or sheet through cascading references.
 */
#include "db/migrations/migration.hpp"

namespace veridraft::db {
namespace {

// In-app notifications per recipient (with the time each was mailed, for the batched e-mail),
// acknowledgements of notification-plan recipients (one per user and idempotency key), sheet
// comments that carry mentions, and sheet share links kept as token digests.
constexpr const char* kSql = R"sql(
CREATE TABLE notifications (
  id text PRIMARY KEY,
  user_id text NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE,
  actor_id text,
  kind text NOT NULL,
  created_at text NOT NULL,
  read_at text,
  project_id text REFERENCES projects(id) ON DELETE CASCADE,
  plan_sheet_id text,
  sheet_id text,
  issue_id text,
  rfi_id text,
  submittal_id text,
  channel_id text,
  message_id text,
  plan_recipient_id text,
  plan_subject text,
  plan_body text,
  mailed_at text
);
CREATE INDEX notifications_user ON notifications(user_id, created_at);
CREATE INDEX notifications_unread ON notifications(user_id, read_at);
CREATE INDEX notifications_unmailed ON notifications(mailed_at, created_at);
CREATE TABLE notification_acknowledgements (
  id text PRIMARY KEY,
  user_id text NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE,
  plan_recipient_id text NOT NULL,
  kind text NOT NULL,
  idempotency_key text NOT NULL,
  note text,
  created_at text NOT NULL,
  CONSTRAINT uq_notification_acknowledgements_key UNIQUE (user_id, idempotency_key)
);
CREATE TABLE sheet_comments (
  id text PRIMARY KEY,
  project_id text NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  sheet_id text NOT NULL REFERENCES sheets(id) ON DELETE CASCADE,
  author text,
  body text NOT NULL,
  created_at text NOT NULL
);
CREATE INDEX sheet_comments_sheet ON sheet_comments(sheet_id, created_at);
CREATE TABLE share_links (
  id text PRIMARY KEY,
  project_id text NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  target_sheet_id text NOT NULL REFERENCES sheets(id) ON DELETE CASCADE,
  token_digest text NOT NULL,
  created_by text,
  created_at text NOT NULL,
  expires_at text NOT NULL,
  revoked_at text,
  CONSTRAINT uq_share_links_token UNIQUE (token_digest)
);
CREATE INDEX share_links_sheet ON share_links(target_sheet_id, created_at);
)sql";

}  // namespace

// Of a notification's target columns, only user_id and project_id are foreign keys; the other ids
// are plain text. notifications_unmailed orders rows by mailed_at and then created_at for the
// batched e-mail. The unique (user_id, idempotency_key) makes a repeated acknowledgement conflict
// instead of adding a second row. A share link is found by its unique token digest and always has
// an expires_at.
Migration migration_0008_notifications() { return {8, "notifications", kSql}; }

}  // namespace veridraft::db
