#include "realtime/topic_access.hpp"

#include <cctype>

#include "rest/sql_parts.hpp"
#include "schema/catalog.hpp"

namespace veridraft::realtime {

namespace {

constexpr std::string_view kUnauthorized = "Unauthorized: you do not have permissions to read from this Channel topic";

std::string_view after(std::string_view name, std::string_view prefix) {
  return name.starts_with(prefix) ? name.substr(prefix.size()) : std::string_view{};
}

bool plain_id(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  for (const char c : id) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return false;
  }
  return true;
}

}  // namespace

std::string topic_refusal(db::Database& database, const api::Caller& caller, std::string_view name) {
  std::string sql;
  std::string id;
  rest::SqlParams params;
  if (auto sheet = after(name, "collab:sheet:"); !sheet.empty()) {
    id = sheet;
  } else if (auto sheet = after(name, "collab:markups:"); !sheet.empty()) {
    id = sheet;
  }
  if (!id.empty()) {
    sql = "SELECT 1 FROM sheets WHERE sheets.id = " + params.add(db::Param::of(id)) + " AND " +
          rest::rule_sql(schema::member_of("sheets.project_id"), caller, params);
  } else if (auto project = after(name, "collab:sheet-counts:"); !project.empty()) {
    id = project;
    sql = "SELECT 1 FROM projects WHERE projects.id = " + params.add(db::Param::of(id)) + " AND " +
          rest::rule_sql(schema::member_of("projects.id"), caller, params);
  } else {
    return "Unknown channel topic";
  }
  if (!plain_id(id)) return "Unknown channel topic";
  if (caller.role == api::Role::anon) return std::string{kUnauthorized};
  bool admitted = false;
  try {
    admitted = database.transaction(
        [&](db::Connection& connection) { return !connection.exec(sql, params.params()).empty(); }, false);
  } catch (const db::DbError&) {
    admitted = false;  // e.g. an id that is not a UUID on PostgreSQL
  }
  return admitted ? std::string{} : std::string{kUnauthorized};
}

bool speaks_as_caller(std::string_view name) { return name.starts_with("collab:sheet:"); }

}  // namespace veridraft::realtime
