/*
 * Creates the field-workflow tables: issues and RFIs numbered per project, issue stamps, and the
 * activity, comments, photos, watchers and attachments of each. Child rows cascade from their
 * issue or RFI, which in turn cascade from the project. A child's own project_id is a plain
 * column, so it goes with a project only through its parent. Deleting a stamp or a source RFI sets
 * the issue's reference to null instead of deleting the issue.
 */
#include "db/migrations/migration.hpp"

namespace veridraft::db {
namespace {

// Inspection items and RFIs pinned on drawings, with their server-written activity, comments,
// watchers, inspection types, photos and attachments. Pins name the chain by its version-1 sheet
// id and are plain text, not foreign keys: a pin outlives the version it was placed on. An RFI
// bridges to at most one item (uq_issues_source_rfi).
constexpr const char* kSql = R"sql(
CREATE TABLE issue_stamps (
  id text PRIMARY KEY,
  project_id text NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  code text NOT NULL,
  label text NOT NULL,
  color text NOT NULL DEFAULT '#3b82f6',
  CONSTRAINT uq_issue_stamps_code UNIQUE (project_id, code)
);
CREATE TABLE rfis (
  id text PRIMARY KEY,
  project_id text NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  number {int} NOT NULL,
  subject text NOT NULL,
  question text,
  status text NOT NULL DEFAULT 'open',
  priority text NOT NULL DEFAULT 'normal',
  discipline text,
  due_date text,
  ball_in_court text,
  answer text,
  answered_by text,
  answered_at text,
  created_by text,
  created_at text NOT NULL,
  updated_at text NOT NULL,
  chain_id text,
  sheet_id text,
  page_index {int},
  pin_x {real},
  pin_y {real},
  CONSTRAINT uq_rfis_number UNIQUE (project_id, number)
);
CREATE INDEX rfis_ball ON rfis(ball_in_court);
CREATE TABLE issues (
  id text PRIMARY KEY,
  project_id text NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  number {int} NOT NULL,
  title text NOT NULL,
  description text,
  status text NOT NULL DEFAULT 'open',
  priority text NOT NULL DEFAULT 'normal',
  severity text,
  assignee text,
  due_date text,
  created_by text,
  created_at text NOT NULL,
  updated_at text NOT NULL,
  chain_id text,
  sheet_id text,
  page_index {int},
  pin_x {real},
  pin_y {real},
  recheck_round {int} NOT NULL DEFAULT 0,
  stamp_id text REFERENCES issue_stamps(id) ON DELETE SET NULL,
  root_cause text,
  survey_kind text,
  member text,
  cost_impact {real},
  schedule_impact_days {int},
  source_rfi_id text REFERENCES rfis(id) ON DELETE SET NULL,
  CONSTRAINT uq_issues_number UNIQUE (project_id, number),
  CONSTRAINT uq_issues_source_rfi UNIQUE (source_rfi_id)
);
CREATE INDEX issues_assignee ON issues(assignee);
CREATE INDEX issues_chain ON issues(chain_id);
CREATE TABLE issue_activity (
  id text PRIMARY KEY,
  issue_id text NOT NULL REFERENCES issues(id) ON DELETE CASCADE,
  project_id text NOT NULL,
  actor text,
  kind text NOT NULL,
  from_val text,
  to_val text,
  created_at text NOT NULL
);
CREATE INDEX issue_activity_issue ON issue_activity(issue_id, created_at);
CREATE TABLE issue_comments (
  id text PRIMARY KEY,
  issue_id text NOT NULL REFERENCES issues(id) ON DELETE CASCADE,
  project_id text NOT NULL,
  author text,
  body text NOT NULL,
  created_at text NOT NULL
);
CREATE INDEX issue_comments_issue ON issue_comments(issue_id, created_at);
CREATE TABLE issue_photos (
  id text PRIMARY KEY,
  issue_id text NOT NULL REFERENCES issues(id) ON DELETE CASCADE,
  project_id text NOT NULL,
  storage_path text NOT NULL,
  inline_path text,
  caption text,
  phase text,
  width {int},
  height {int},
  taken_at text,
  created_at text NOT NULL
);
CREATE INDEX issue_photos_issue ON issue_photos(issue_id, created_at);
CREATE TABLE issue_watchers (
  id text PRIMARY KEY,
  issue_id text NOT NULL REFERENCES issues(id) ON DELETE CASCADE,
  user_id text NOT NULL,
  project_id text NOT NULL,
  added_by text,
  created_at text NOT NULL,
  CONSTRAINT uq_issue_watchers UNIQUE (issue_id, user_id)
);
CREATE TABLE rfi_activity (
  id text PRIMARY KEY,
  rfi_id text NOT NULL REFERENCES rfis(id) ON DELETE CASCADE,
  project_id text NOT NULL,
  actor text,
  kind text NOT NULL,
  from_val text,
  to_val text,
  created_at text NOT NULL
);
CREATE INDEX rfi_activity_rfi ON rfi_activity(rfi_id, created_at);
CREATE TABLE rfi_comments (
  id text PRIMARY KEY,
  rfi_id text NOT NULL REFERENCES rfis(id) ON DELETE CASCADE,
  project_id text NOT NULL,
  author text,
  body text NOT NULL,
  created_at text NOT NULL
);
CREATE INDEX rfi_comments_rfi ON rfi_comments(rfi_id, created_at);
CREATE TABLE rfi_watchers (
  id text PRIMARY KEY,
  rfi_id text NOT NULL REFERENCES rfis(id) ON DELETE CASCADE,
  user_id text NOT NULL,
  project_id text NOT NULL,
  added_by text,
  created_at text NOT NULL,
  CONSTRAINT uq_rfi_watchers UNIQUE (rfi_id, user_id)
);
CREATE TABLE rfi_attachments (
  id text PRIMARY KEY,
  rfi_id text NOT NULL REFERENCES rfis(id) ON DELETE CASCADE,
  project_id text NOT NULL,
  storage_path text NOT NULL,
  caption text,
  created_at text NOT NULL
);
CREATE INDEX rfi_attachments_rfi ON rfi_attachments(rfi_id, created_at);
)sql";

}  // namespace

// Numbers are unique per project (uq_rfis_number, uq_issues_number), so a repeated number for the
// same project fails the insert. Every pin column is nullable, so an item can exist without a
// location. uq_issues_source_rfi allows any number of issues without an RFI, since nulls never
// collide in a unique constraint. Watcher rows are unique per user, but user_id is not a foreign
// key, so they remain after the account is deleted.
Migration migration_0011_field_workflows() { return {11, "field_workflows", kSql}; }

}  // namespace veridraft::db
