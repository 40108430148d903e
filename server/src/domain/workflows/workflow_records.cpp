/*
 * Database steps shared by the workflow procedures. They number new records per project, write
 * activity rows, resolve a sheet's pin chain, check membership, queue file removals and check date
 * text. Each runs on the connection it is given. Every activity row inserted is also appended to
 * the caller's change list.
 */
#include "domain/workflows/workflow_records.hpp"

#include <boost/json.hpp>

#include "clock/iso_time.hpp"
#include "crypto/tokens.hpp"

namespace veridraft::domain {
using db::Param;

// On PostgreSQL, locking the project row with FOR UPDATE makes concurrent callers wait until the
// holder's transaction ends, so two creators cannot read the same MAX. Other dialects take no lock
// here. An empty table gives COALESCE(NULL, 0) + 1 = 1. Numbers 1 and 4 give 5, because gaps are
// not refilled.
std::int64_t next_record_number(db::Connection& connection, std::string_view table, const std::string& project_id) {
  if (connection.dialect() == db::Dialect::postgres) {
    connection.exec("SELECT id FROM projects WHERE id = $1 FOR UPDATE", {Param::of(project_id)});
  }
  const auto found =
      connection.exec("SELECT COALESCE(MAX(number), 0) + 1 FROM " + std::string{table} + " WHERE project_id = $1",
                      {Param::of(project_id)});
  return db::to_integer(found.rows.at(0).at(0), 1);
}

void log_activity(db::Connection& connection, std::string_view table, std::string_view record_column,
                  const std::string& record_id, const std::string& project_id, const api::Caller& caller,
                  const Activity& activity, std::vector<api::RowChange>& changes) {
  // A fresh uuid per row; the same id goes into the change entry so listeners can find the
  // inserted row.
  const std::string id = crypto::random_uuid();
  connection.exec(
      "INSERT INTO " + std::string{table} + " (id, " + std::string{record_column} +
          ", project_id, actor, kind, from_val, to_val, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
      {Param::of(id), Param::of(record_id), Param::of(project_id),
       caller.signed_in() ? Param::of(caller.user_id) : Param::null(), Param::of(activity.kind),
       Param::optional(activity.from), Param::optional(activity.to), Param::of(clock::now_iso())});
  changes.push_back({std::string{table}, api::RowChange::Kind::insert, {id}});
}

// Runs only when due_date is a key of the body. A string value is logged as the new date and any
// other value as no date. Ids whose row is gone are skipped, and each row's own project is looked
// up.
void log_due_changes(db::Connection& connection, std::string_view table, std::string_view activity_table,
                     std::string_view record_column, const api::Caller& caller, const std::vector<std::string>& ids,
                     const boost::json::object& update_body, std::vector<api::RowChange>& changes) {
  const auto* due = update_body.if_contains("due_date");
  if (!due) return;
  const auto to = due->is_string() ? std::optional<std::string>{std::string{due->as_string()}} : std::nullopt;
  for (const auto& id : ids) {
    const auto project =
        connection.exec("SELECT project_id FROM " + std::string{table} + " WHERE id = $1", {Param::of(id)});
    if (project.empty()) continue;
    log_activity(connection, activity_table, record_column, id, project.rows[0][0].value_or(""), caller,
                 {.kind = "due", .to = to}, changes);
  }
}

std::optional<SheetPin> sheet_pin(db::Connection& connection, const std::string& sheet_id) {
  // The chain is the earliest-versioned sheet with the same project and sheet number (missing
  // version counts as 1), with ties broken by creation time. COALESCE falls back to the sheet's
  // own id. Example: A-101 rows v2 and v1 give v1's id.
  const auto found = connection.exec(
      "SELECT s.project_id, COALESCE((SELECT o.id FROM sheets o WHERE o.project_id = s.project_id AND "
      "o.sheet_no = s.sheet_no ORDER BY COALESCE(o.version_no, 1), o.created_at LIMIT 1), s.id) FROM sheets s "
      "WHERE s.id = $1",
      {Param::of(sheet_id)});
  if (found.empty()) return std::nullopt;
  return SheetPin{found.rows[0][0].value_or(""), found.rows[0][1].value_or(sheet_id)};
}

// True only with a row whose status is exactly 'active'; invited or removed members do not count.
bool is_active_member(db::Connection& connection, const std::string& project_id, const std::string& user_id) {
  return !connection
              .exec("SELECT 1 FROM project_members WHERE project_id = $1 AND user_id = $2 AND status = 'active'",
                    {Param::of(project_id), Param::of(user_id)})
              .empty();
}

// One INSERT ... SELECT per record and path column. NULL paths are skipped, and ON CONFLICT leaves
// an already-queued path alone, so repeated deletes do not fail. Column names are joined into the
// SQL as given.
void queue_record_files(db::Connection& connection, std::string_view table, std::string_view record_column,
                        const std::vector<std::string>& path_columns, const std::vector<std::string>& ids) {
  const std::string now = clock::now_iso();
  for (const auto& record : ids) {
    for (const auto& column : path_columns) {
      connection.exec("INSERT INTO storage_removals (path, project_id, queued_at) SELECT " + column +
                          ", project_id, $1 FROM " + std::string{table} + " WHERE " + std::string{record_column} +
                          " = $2 AND " + column + " IS NOT NULL ON CONFLICT (path) DO NOTHING",
                      {Param::of(now), Param::of(record)});
    }
  }
}

// Checks shape and digit ranges only: month 01–12 and day 01–31, with no per-month length or
// leap-year rule. "2024-13-01" and "2024-1-01" are refused.
bool is_iso_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (const std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  const int month = (text[5] - '0') * 10 + (text[6] - '0');
  const int day = (text[8] - '0') * 10 + (text[9] - '0');
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

}  // namespace veridraft::domain
