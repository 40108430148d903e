#pragma once

#include "db/connection.hpp"

// The schema's numbered migrations, one file each under db/migrations/. A migration once released
// is never edited; a change to the schema is a new file with the next number, listed in
// db/migrations.cpp.
namespace veridraft::db {

struct Migration {
  int version;
  const char* name;
  // Run as one script; "{json}", "{bool}", "{real}" and "{int}" become each database's type.
  // May be empty.
  const char* sql;
  // Row rewrites SQL cannot express in both dialects; runs in the migration's transaction.
  void (*after)(Connection&) = nullptr;
};

Migration migration_0001_auth();
Migration migration_0002_projects();
Migration migration_0003_feedback();
Migration migration_0004_storage();
Migration migration_0005_project_organisation();
Migration migration_0006_owner_members();
Migration migration_0007_trust();
Migration migration_0008_notifications();
Migration migration_0009_user_settings();
Migration migration_0010_chat();
Migration migration_0011_field_workflows();
Migration migration_0012_daily_logs();
Migration migration_0013_submittals();
Migration migration_0014_agent_access();
Migration migration_0015_organisations();
Migration migration_0016_ai_calls();

}  // namespace veridraft::db
