/*
 * Brings the schema forward by creating schema_migrations first and then walking migrations() in
 * order. Each migration gets its own transaction, which takes the PostgreSQL advisory lock, skips
 * a recorded version, runs the dialect-adjusted script and then the optional after step, and
 * finally records the version.
 */
#include "db/migrations.hpp"

#include "db/migrations/migration.hpp"

#include <spdlog/spdlog.h>

#include <string>
#include <vector>

namespace veridraft::db {
namespace {

// Every migration, in order of its number.
const std::vector<Migration>& migrations() {
  // Built once, on first call. List order is the order migrate applies them, so a new migration
  // goes at the end.
  static const std::vector<Migration> list{
      migration_0001_auth(),
      migration_0002_projects(),
      migration_0003_feedback(),
      migration_0004_storage(),
      migration_0005_project_organisation(),
      migration_0006_owner_members(),
      migration_0007_trust(),
      migration_0008_notifications(),
      migration_0009_user_settings(),
      migration_0010_chat(),
      migration_0011_field_workflows(),
      migration_0012_daily_logs(),
      migration_0013_submittals(),
      migration_0014_agent_access(),
      migration_0015_organisations(),
      migration_0016_ai_calls(),
  };
  return list;
}

// Rewrites the type placeholders for the given dialect; for example, {json} becomes jsonb on
// PostgreSQL and text otherwise.
std::string for_dialect(std::string sql, Dialect dialect) {
  const bool pg = dialect == Dialect::postgres;
  const std::pair<const char*, const char*> replacements[] = {
      {"{json}", pg ? "jsonb" : "text"},
      {"{bool}", pg ? "boolean" : "integer"},
      {"{real}", pg ? "double precision" : "real"},
      {"{int}", pg ? "bigint" : "integer"},
  };
  for (const auto& [from, to] : replacements) {
    // The search resumes where the replacement starts. No replacement text holds a placeholder, so
    // the loop ends after the last occurrence.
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
    // Other dialects take no lock and keep their default timeout.
    if (connection.dialect() != Dialect::postgres) return;
    // A migration may take longer than any request's statement is allowed to.
    connection.exec_script("SET LOCAL statement_timeout = 0");
    // The timeout is lifted before the lock is taken, so waiting behind another instance's long
    // migration is not cut off. The xact lock is released when the transaction ends, so every
    // transaction must take it again.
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
      // Checked under the lock, so an instance that waited sees the version another instance just
      // committed and skips it.
      const auto done =
          connection.exec("SELECT 1 FROM schema_migrations WHERE version = $1", {Param::of(migration.version)});
      if (!done.empty()) return;
      spdlog::info("[db] migration {} {}", migration.version, migration.name);
      // An empty script is skipped, which lets a migration carry only its after step.
      if (*migration.sql) connection.exec_script(for_dialect(migration.sql, connection.dialect()));
      // Runs in the same transaction and after the script, so it sees the tables and columns the
      // script just made.
      if (migration.after) migration.after(connection);
      // Recorded in the same transaction as the change, so the change and its record commit
      // together.
      connection.exec("INSERT INTO schema_migrations (version, name, applied_at) VALUES ($1, $2, $3)",
                      {Param::of(migration.version), Param::of(migration.name), Param::of("now")});
    });
  }
}

}  // namespace veridraft::db
