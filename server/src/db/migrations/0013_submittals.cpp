/*
 * Defines schema version 13 as one SQL script whose {int} and {real} placeholders become each
 * database's types. Every submittal side table hangs off submittal_items through item_id with ON
 * DELETE CASCADE, so deleting an item removes its reviews, activity, comments, watchers and
 * attachments; those tables carry project_id as plain text with no foreign key. Items and change
 * orders are numbered uniquely per project, a user watches an item once, and a change order links
 * each (linked_type, linked_id) pair once. linked_id references no table, so nothing cascades from
 * the linked record, while tokens and their uploads go with their project.
 */
#include "db/migrations/migration.hpp"

namespace veridraft::db {
namespace {

// Submittals with their reviewers in sequence, activity, comments, watchers and attachments;
// change orders with the links to what caused them; and the expiring links through which people
// without an account answer one item. Link tokens are kept as SHA-256 digests only. An answered
// review is never deleted: withdrawing its reviewer stamps withdrawn_at. external_uploads records
// every object path the "external-upload" function issued to a link, so an attachment can only
// name a file uploaded through that same link.
constexpr const char* kSql = R"sql(
CREATE TABLE submittal_items (
  id text PRIMARY KEY,
  project_id text NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  number {int} NOT NULL,
  title text NOT NULL,
  submittal_type text NOT NULL DEFAULT 'other',
  spec_section text,
  discipline text,
  due_date text,
  status text NOT NULL DEFAULT 'open',
  revision {int} NOT NULL DEFAULT 0,
  ball_in_court text,
  final_disposition text,
  created_by text,
  created_at text NOT NULL,
  updated_at text NOT NULL,
  chain_id text,
  sheet_id text,
  page_index {int},
  pin_x {real},
  pin_y {real},
  CONSTRAINT uq_submittal_items_number UNIQUE (project_id, number)
);
CREATE INDEX submittal_items_ball ON submittal_items(ball_in_court);
CREATE TABLE submittal_reviews (
  id text PRIMARY KEY,
  item_id text NOT NULL REFERENCES submittal_items(id) ON DELETE CASCADE,
  project_id text NOT NULL,
  reviewer text,
  ext_email text,
  response text NOT NULL DEFAULT 'pending',
  comment text,
  responded_at text,
  sequence_order {int} NOT NULL DEFAULT 0,
  withdrawn_at text,
  created_at text NOT NULL
);
CREATE INDEX submittal_reviews_item ON submittal_reviews(item_id, sequence_order);
CREATE TABLE submittal_activity (
  id text PRIMARY KEY,
  item_id text NOT NULL REFERENCES submittal_items(id) ON DELETE CASCADE,
  project_id text NOT NULL,
  actor text,
  kind text NOT NULL,
  from_val text,
  to_val text,
  created_at text NOT NULL
);
CREATE INDEX submittal_activity_item ON submittal_activity(item_id, created_at);
CREATE TABLE submittal_comments (
  id text PRIMARY KEY,
  item_id text NOT NULL REFERENCES submittal_items(id) ON DELETE CASCADE,
  project_id text NOT NULL,
  author text,
  body text NOT NULL,
  created_at text NOT NULL
);
CREATE INDEX submittal_comments_item ON submittal_comments(item_id, created_at);
CREATE TABLE submittal_watchers (
  id text PRIMARY KEY,
  item_id text NOT NULL REFERENCES submittal_items(id) ON DELETE CASCADE,
  user_id text NOT NULL,
  project_id text NOT NULL,
  added_by text,
  created_at text NOT NULL,
  CONSTRAINT uq_submittal_watchers UNIQUE (item_id, user_id)
);
CREATE TABLE submittal_attachments (
  id text PRIMARY KEY,
  item_id text NOT NULL REFERENCES submittal_items(id) ON DELETE CASCADE,
  project_id text NOT NULL,
  storage_path text NOT NULL,
  caption text,
  version {int} NOT NULL DEFAULT 1,
  kind text NOT NULL DEFAULT 'other',
  ext_email text,
  created_at text NOT NULL
);
CREATE INDEX submittal_attachments_item ON submittal_attachments(item_id, created_at);
CREATE TABLE change_orders (
  id text PRIMARY KEY,
  project_id text NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  number {int} NOT NULL,
  title text NOT NULL,
  status text NOT NULL DEFAULT 'draft',
  reason_type text NOT NULL DEFAULT 'other',
  description text,
  impact_amount {real},
  approval_notes text,
  approved_by text,
  approved_at text,
  created_by text,
  created_at text NOT NULL,
  updated_at text NOT NULL,
  CONSTRAINT uq_change_orders_number UNIQUE (project_id, number)
);
CREATE TABLE change_order_links (
  id text PRIMARY KEY,
  change_order_id text NOT NULL REFERENCES change_orders(id) ON DELETE CASCADE,
  project_id text NOT NULL,
  linked_type text NOT NULL,
  linked_id text NOT NULL,
  impact_notes text,
  created_by text,
  created_at text NOT NULL,
  CONSTRAINT uq_change_order_links UNIQUE (change_order_id, linked_type, linked_id)
);
CREATE TABLE external_tokens (
  id text PRIMARY KEY,
  token_digest text NOT NULL,
  target_kind text NOT NULL,
  target_id text NOT NULL,
  project_id text NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  scope text NOT NULL,
  email text,
  created_by text,
  expires_at text NOT NULL,
  used_at text,
  responded_at text,
  revoked_at text,
  created_at text NOT NULL,
  CONSTRAINT uq_external_tokens_digest UNIQUE (token_digest)
);
CREATE INDEX external_tokens_target ON external_tokens(target_kind, target_id, created_at);
CREATE TABLE external_uploads (
  id text PRIMARY KEY,
  token_id text NOT NULL REFERENCES external_tokens(id) ON DELETE CASCADE,
  path text NOT NULL,
  content_type text NOT NULL,
  created_at text NOT NULL,
  attached_at text,
  CONSTRAINT uq_external_uploads_path UNIQUE (path)
);
CREATE INDEX external_uploads_token ON external_uploads(token_id);
)sql";

}  // namespace

// Fills Migration in declaration order with version 13, its name and the script, leaving after as
// nullptr so no row rewrite follows. On PostgreSQL a second item with the same project and number
// fails with DbError 23505 whose constraint() is uq_submittal_items_number. The indexes on
// (item_id, sequence_order) and (item_id, created_at) serve lookups of one item's rows ordered by
// sequence or by time.
Migration migration_0013_submittals() { return {13, "submittals", kSql}; }

}  // namespace veridraft::db
