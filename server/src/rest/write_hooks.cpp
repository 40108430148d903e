/*
 * Runs the table-specific steps of REST writes, picking them by comparing the table's name. A
 * write calls before_insert or before_update first, then after_write on the ids it wrote, and
 * before_delete ahead of a removal. All of them run on the write's connection, so a refusal they
 * throw rolls back the whole write. Tables these functions do not name pass through with no extra
 * step.
 */
#include "rest/write_hooks.hpp"

#include "domain/markups/sheet_counts.hpp"
#include "domain/markups/stale_writes.hpp"
#include "domain/projects/invitations.hpp"
#include "domain/projects/membership.hpp"
#include "domain/projects/project_ids.hpp"
#include "domain/sheets/sheet_rules.hpp"

namespace veridraft::rest {

Revealed before_insert(db::Connection& connection, const api::Caller& caller, const api::Keys& keys,
                       const schema::Table& table, std::vector<boost::json::object>& rows) {
  // Stays empty, with no column and no tokens, for every table except invitations.
  Revealed revealed;
  if (table.name == "markups") {
    domain::drop_stale_markup_writes(connection, caller, rows);
  } else if (table.name == "projects") {
    domain::refuse_reused_project_ids(connection, rows);
  } else if (table.name == "invitations") {
    revealed.column = "token";
    for (auto& row : rows) {
      // fill_invitation writes the row's server values and returns the token. The token is kept by
      // the row's "id", so the id must already be a string when this runs.
      std::string token = domain::fill_invitation(row, keys);
      revealed.by_id.emplace(std::string{row["id"].as_string()}, std::move(token));
    }
  }
  return revealed;
}

void before_update(const schema::Table& table, const boost::json::object& body) {
  if (table.name == "sheets") domain::check_sheet_update_body(body);
}

std::vector<api::RowChange> after_write(db::Connection& connection, const api::Caller& caller,
                                        const schema::Table& table, const std::vector<std::string>& ids, bool inserted,
                                        const boost::json::object* update_body) {
  // Owner membership is added only for inserted projects, and not when a project is updated.
  if (table.name == "projects" && inserted) {
    domain::add_owner_members(connection, ids);
  } else if (table.name == "sheets") {
    // An update whose body holds only storage_path is flagged. Body {"storage_path": "a"} gives
    // true, and adding any second key gives false.
    const bool path_only = update_body && update_body->size() == 1 && update_body->contains("storage_path");
    domain::check_written_sheets(connection, ids, inserted, path_only);
  } else if (table.name == "markups") {
    // For markups, the owning sheets are found after the write, so the recount sees the new rows.
    domain::clear_foreign_change(connection, caller, ids);
    auto sheets = domain::sheets_of_markups(connection, ids);
    domain::recount_sheets(connection, sheets);
    // The recount changes the sheets' rows: their subscribers (the sheet list's counts) hear of it.
    if (!sheets.empty()) return {{"sheets", api::RowChange::Kind::update, std::move(sheets)}};
  }
  return {};
}

// Runs while the rows still exist, so the domain steps can still read them.
void before_delete(db::Connection& connection, const schema::Table& table, const std::vector<std::string>& ids) {
  if (table.name == "sheets") {
    domain::before_sheets_deleted(connection, ids);
  } else if (table.name == "projects") {
    domain::queue_project_folders(connection, ids);
  } else if (table.name == "project_members") {
    domain::drop_group_places(connection, ids);
  }
}

}  // namespace veridraft::rest
