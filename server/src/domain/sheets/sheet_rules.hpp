#pragma once

#include <boost/json/object.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "db/connection.hpp"

namespace veridraft::domain {

// The refusal of any change to a locked chain (details: sheet_locked). The code at its start is
// kept for clients of earlier versions.
inline constexpr std::string_view kSheetLockedMessage =
    "ERR_SHEET_LOCKED: 잠긴 도면입니다 — 먼저 도면 잠금을 해제하세요.";

// Rules every write path applies to sheet rows. A chain is the rows of one project sharing
// sheet_no (a row without sheet_no is its own chain); it is locked when any of its rows is.
// All functions run inside the caller's transaction and throw api::ApiError (400 P0001) with
// the user's message, and sheet_locked or past_version as details, when a rule is broken, so
// the whole write rolls back.

// The ids (among sheet_ids) whose chain is locked.
std::vector<std::string> locked_sheets(db::Connection& connection, const std::vector<std::string>& sheet_ids);
void refuse_if_locked(db::Connection& connection, const std::vector<std::string>& sheet_ids);

// A REST update may not move a row within or between chains, nor pick the current version.
void check_sheet_update_body(const boost::json::object& body);
// After REST inserted or updated rows: locked chains and past versions refuse changes, file
// paths must lie in the row's own project folder, and a new row never displaces the current
// version of its chain (it becomes current through publish_sheet_version only). An update that
// sets only storage_path (path_only) may record a past version's own drawing path.
void check_written_sheets(db::Connection& connection, const std::vector<std::string>& ids, bool inserted,
                          bool path_only = false);
// Before rows are deleted: locked chains refuse; their files are queued for removal.
void before_sheets_deleted(db::Connection& connection, const std::vector<std::string>& ids);

// Records files whose rows are gone, for the storage sweep: each row's drawing and thumbnail, its
// version's file and its quarantined upload.
void queue_sheet_files(db::Connection& connection, const std::vector<std::string>& sheet_ids);
// Records the whole folders "<project id>/" and "quarantine/<project id>/" of deleted projects.
void queue_project_folders(db::Connection& connection, const std::vector<std::string>& project_ids);

}  // namespace veridraft::domain
