/*
 * Creates projects and their members, invitations, sheets and markups. Each child row references
 * its project with ON DELETE CASCADE, so deleting a project removes all of them, and markups also
 * go with their sheet.
 */
#include "db/migrations/migration.hpp"

namespace veridraft::db {

// Projects, members, invitations, sheets and markups.
Migration migration_0002_projects() {
  // CHECK limits roles to owner, editor, reviewer and viewer, and a user holds at most one member
  // row per project. owner_id, folder_id and org_id carry no foreign key. Sheets form version
  // chains keyed by (project_id, sheet_no, version_no); SQL unique constraints treat nulls as
  // distinct, so sheets without a sheet_no never collide. An ann_id is unique within its sheet,
  // and markups_sheet_live serves lookups of a sheet's markups by deleted_at.
  return {2, "projects", R"sql(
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
)sql"};
}

}  // namespace veridraft::db
