/*
 * Creates the tables for feedback submissions and client error reports.
 */
#include "db/migrations/migration.hpp"

namespace veridraft::db {

// Feedback submissions and client error reports.
Migration migration_0003_feedback() {
  // Neither table has foreign keys, so rows stay after their user or project is deleted.
  return {3, "feedback", R"sql(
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
)sql"};
}

}  // namespace veridraft::db
