#pragma once

#include <boost/json/object.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/caller.hpp"
#include "api/change_listener.hpp"
#include "db/connection.hpp"

// Steps shared by the inspection-item and RFI procedures and tables. All run in the caller's
// transaction and throw db::DbError.
namespace veridraft::domain {

// The next per-project number of `table` ("issues" or "rfis"). Concurrent creators of one project
// wait for each other on PostgreSQL (the project row is locked); uq_<table>_number backs it.
std::int64_t next_record_number(db::Connection& connection, std::string_view table, const std::string& project_id);

// One server-written activity row in `table` ("issue_activity" with record column "issue_id", or
// "rfi_activity" with "rfi_id").
struct Activity {
  std::string kind;
  std::optional<std::string> from{};
  std::optional<std::string> to{};
};
void log_activity(db::Connection& connection, std::string_view table, std::string_view record_column,
                  const std::string& record_id, const std::string& project_id, const api::Caller& caller,
                  const Activity& activity, std::vector<api::RowChange>& changes);

// After a direct update of records (ids) in `table`: a "due" activity row for each when the update
// set `due_date`, with the new date (or none).
void log_due_changes(db::Connection& connection, std::string_view table, std::string_view activity_table,
                     std::string_view record_column, const api::Caller& caller, const std::vector<std::string>& ids,
                     const boost::json::object& update_body, std::vector<api::RowChange>& changes);

// Where a pin lies: the sheet's project and its chain (the id of the chain's version-1 row).
struct SheetPin {
  std::string project_id;
  std::string chain_id;
};
// The sheet, or nothing when no sheet has the id.
std::optional<SheetPin> sheet_pin(db::Connection& connection, const std::string& sheet_id);

// Whether the user is an active member of the project.
bool is_active_member(db::Connection& connection, const std::string& project_id, const std::string& user_id);

// Queues for removal the stored files that the rows of `table` naming the records (ids) in
// `record_column` point at, in the deleting transaction (the removal sweep deletes them after).
void queue_record_files(db::Connection& connection, std::string_view table, std::string_view record_column,
                        const std::vector<std::string>& path_columns, const std::vector<std::string>& ids);

// Whether text is a calendar date "yyyy-mm-dd".
bool is_iso_date(std::string_view text);

}  // namespace veridraft::domain
