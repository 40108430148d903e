#include "db/migrations/migration.hpp"

namespace veridraft::db {
namespace {

// The site forms (daily work logs and safety inspections) and the drawing approval lines. A form
// is a draft of its author until submitted, then read-only for good; one daily log per project
// and date (uq_daily_logs_date). An approval line names its signers (project members) step by
// step; each signature is recorded here with its time.
constexpr const char* kSql = R"sql(
CREATE TABLE daily_logs (
  id text PRIMARY KEY,
  project_id text NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  author text,
  log_date text NOT NULL,
  weather text,
  temperature text,
  body {json} NOT NULL,
  status text NOT NULL DEFAULT 'draft',
  created_at text NOT NULL,
  updated_at text NOT NULL,
  CONSTRAINT uq_daily_logs_date UNIQUE (project_id, log_date)
);
CREATE INDEX daily_logs_author ON daily_logs(author, status);
CREATE TABLE inspection_logs (
  id text PRIMARY KEY,
  project_id text NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  author text,
  inspection_date text NOT NULL,
  inspection_type text,
  area text,
  body {json} NOT NULL,
  status text NOT NULL DEFAULT 'draft',
  created_at text NOT NULL,
  updated_at text NOT NULL
);
CREATE INDEX inspection_logs_project ON inspection_logs(project_id, inspection_date);
CREATE INDEX inspection_logs_author ON inspection_logs(author, status);
CREATE TABLE approval_lines (
  id text PRIMARY KEY,
  project_id text NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  sheet_id text NOT NULL REFERENCES sheets(id) ON DELETE CASCADE,
  title text NOT NULL,
  status text NOT NULL DEFAULT 'in-progress',
  current_step {int} NOT NULL DEFAULT 0,
  created_by text,
  created_at text NOT NULL,
  updated_at text NOT NULL
);
CREATE INDEX approval_lines_sheet ON approval_lines(sheet_id, created_at);
CREATE TABLE approval_steps (
  id text PRIMARY KEY,
  line_id text NOT NULL REFERENCES approval_lines(id) ON DELETE CASCADE,
  project_id text NOT NULL,
  step_order {int} NOT NULL,
  role text NOT NULL,
  assignee text NOT NULL,
  status text NOT NULL DEFAULT 'pending',
  signed_at text,
  signed_by text,
  comment text,
  CONSTRAINT uq_approval_steps_order UNIQUE (line_id, step_order)
);
)sql";

}  // namespace

Migration migration_0012_daily_logs() { return {12, "daily_logs", kSql}; }

}  // namespace veridraft::db
