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

// "<id>:<suffix>" of the chat and approval-line feeds: each view adds its own suffix so two views never share a
// subscription. Empty when the name is not of that shape.
std::string_view chat_id(std::string_view rest) {
  const auto colon = rest.find(':');
  if (colon == std::string_view::npos || !plain_id(rest.substr(colon + 1))) return {};
  return rest.substr(0, colon);
}

}  // namespace

std::string topic_refusal(db::Database& database, const api::Caller& caller, std::string_view name) {
  // A sheet's channels are open to whoever may read the sheet; a project's to whoever may read the
  // project: the tables' own select rules decide.
  std::string id;
  const schema::Table* table = nullptr;
  if (auto sheet = after(name, "collab:sheet:"); !sheet.empty()) {
    id = sheet;
    table = schema::find_table("sheets");
  } else if (auto sheet = after(name, "collab:markups:"); !sheet.empty()) {
    id = sheet;
    table = schema::find_table("sheets");
  } else if (auto project = after(name, "collab:sheet-counts:"); !project.empty()) {
    id = project;
    table = schema::find_table("projects");
  } else if (auto project = chat_id(after(name, "chat:project:")); !project.empty()) {
    id = project;
    table = schema::find_table("projects");
  } else if (auto channel = chat_id(after(name, "chat:messages:")); !channel.empty()) {
    id = channel;
    table = schema::find_table("channels");
  } else if (auto channel = chat_id(after(name, "chat:reactions:")); !channel.empty()) {
    id = channel;
    table = schema::find_table("channels");
  } else if (auto sheet = chat_id(after(name, "approval:lines:")); !sheet.empty()) {
    id = sheet;
    table = schema::find_table("sheets");
  } else if (auto bell = after(name, "notifications-bell:"); !bell.empty()) {
    // A user's own bell: the notifications table's select rule limits every row it carries to the
    // subscriber's own.
    if (!plain_id(bell)) return "Unknown channel topic";
    return caller.signed_in() ? std::string{} : std::string{kUnauthorized};
  } else {
    return "Unknown channel topic";
  }
  rest::SqlParams params;
  const std::string sql = "SELECT 1 FROM " + table->name + " WHERE " + table->name +
                          ".id = " + params.add(db::Param::of(id)) + " AND " +
                          rest::rule_sql(table->rules.select, caller, params);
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
