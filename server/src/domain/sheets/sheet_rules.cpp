/*
 * Enforces the sheet rules around writes and deletions: locked sheets, read-only past versions,
 * file paths kept inside the project's folder, and one current version per sheet number.
 * check_written_sheets and before_sheets_deleted run on the connection that performs the write,
 * and every refusal throws api::ApiError. Deleting sheets queues their files in storage_removals
 * for a later removal sweep. Ids always go into the queries as numbered parameters built by
 * id_list.
 */
#include "domain/sheets/sheet_rules.hpp"

#include "api/api_error.hpp"
#include "api/refusal.hpp"
#include "clock/iso_time.hpp"

namespace veridraft::domain {
using db::Param;

namespace {

// Every refusal here is a bad-request error with the fixed code P0001 and an optional refusal
// code.
[[noreturn]] void refuse(std::string message, std::string_view code = {}) {
  throw api::ApiError(http::Status::bad_request, "P0001", std::move(message), std::string{code});
}

// "$first,…" for count parameters, the ids appended to params.
std::string id_list(const std::vector<std::string>& ids, db::Params& params) {
  std::string sql;
  for (const auto& id : ids) {
    params.push_back(Param::of(id));
    // Numbering continues from the parameters already present: with one parameter there, ids a and
    // b give "$2,$3".
    sql += (sql.empty() ? "$" : ",$") + std::to_string(params.size());
  }
  return sql;
}

std::vector<std::string> first_cells(const db::Result& result) {
  std::vector<std::string> cells;
  for (const auto& row : result.rows) cells.push_back(row[0].value_or(""));
  return cells;
}

}  // namespace

std::vector<std::string> locked_sheets(db::Connection& connection, const std::vector<std::string>& sheet_ids) {
  if (sheet_ids.empty()) return {};
  db::Params params;
  const std::string ids = id_list(sheet_ids, params);
  // A sheet counts as locked when its own row is locked or any sheet in its project with the same
  // sheet_no is locked. Locking one version therefore locks every version of that number.
  return first_cells(connection.exec(
      "SELECT s.id FROM sheets s WHERE s.id IN (" + ids +
          ") AND (s.locked_at IS NOT NULL OR (s.sheet_no IS NOT NULL "
          "AND EXISTS (SELECT 1 FROM sheets o WHERE o.project_id = s.project_id AND o.sheet_no = s.sheet_no "
          "AND o.locked_at IS NOT NULL)))",
      params));
}

void refuse_if_locked(db::Connection& connection, const std::vector<std::string>& sheet_ids) {
  if (!locked_sheets(connection, sheet_ids).empty())
    refuse(std::string{kSheetLockedMessage}, api::refusal::kSheetLocked);
}

void check_sheet_update_body(const boost::json::object& body) {
  // Version bookkeeping columns may not be written directly; any of them in the body refuses the
  // whole update.
  for (const char* column : {"project_id", "sheet_no", "version_no", "is_current", "superseded_by"}) {
    if (body.contains(column)) {
      refuse(
          "도면의 버전 정보는 바꿀 수 없습니다 — 새 버전은 업로드로 올리고, 현재 버전은 "
          "publish_sheet_version으로 정합니다.");
    }
  }
}

void check_written_sheets(db::Connection& connection, const std::vector<std::string>& ids, bool inserted,
                          bool path_only) {
  if (ids.empty()) return;
  refuse_if_locked(connection, ids);
  db::Params params;
  const std::string list = id_list(ids, params);
  // Freshly inserted rows have no past version to protect.
  if (!inserted) {
    // An upload overtaken by a racing one finishes by recording its file's own path, even though
    // its row is no longer the head; nothing else of a past version changes.
    const std::string finishing =
        path_only ? " AND (storage_path IS NULL OR storage_path <> CAST(project_id AS TEXT) || '/' || "
                    "CAST(id AS TEXT) || '__v' || CAST(version_no AS TEXT) || '.pdf')"
                  : "";
    const auto past = connection.exec(
        "SELECT 1 FROM sheets WHERE id IN (" + list + ") AND superseded_by IS NOT NULL" + finishing, params);
    if (!past.empty()) refuse("과거 버전은 읽기 전용입니다 — 현재 버전을 수정하세요.", api::refusal::kPastVersion);
  }
  // Paths name objects of the bucket; a row may only point into its own project's folder.
  const auto outside = connection.exec(
      "SELECT 1 FROM sheets WHERE id IN (" + list +
          ") AND ((storage_path IS NOT NULL AND (substr(storage_path, 1, "
          "length(project_id) + 1) <> project_id || '/' OR storage_path LIKE '%..%')) OR (thumbnail_path IS NOT NULL "
          "AND "
          "(substr(thumbnail_path, 1, length(project_id) + 1) <> project_id || '/' OR thumbnail_path LIKE '%..%')))",
      params);
  if (!outside.empty()) refuse("도면 파일 경로는 이 프로젝트의 폴더 안에 있어야 합니다.");
  if (inserted) {
    // If another row with the same sheet number is already current, the newly inserted row is
    // demoted, not the older one.
    connection.exec("UPDATE sheets SET is_current = false WHERE id IN (" + list +
                        ") AND is_current AND sheet_no IS NOT NULL "
                        "AND EXISTS (SELECT 1 FROM sheets o WHERE o.project_id = sheets.project_id AND o.sheet_no = "
                        "sheets.sheet_no "
                        "AND o.id <> sheets.id AND o.is_current)",
                    params);
  }
}

void before_sheets_deleted(db::Connection& connection, const std::vector<std::string>& ids) {
  // The lock check throws before anything is queued, so a locked sheet leaves no removals behind.
  refuse_if_locked(connection, ids);
  queue_sheet_files(connection, ids);
}

// Every file a sheet owns: its recorded paths, and the places the upload gate writes whether or not
// the row recorded them yet (the version's file and its quarantined upload).
void queue_sheet_files(db::Connection& connection, const std::vector<std::string>& sheet_ids) {
  if (sheet_ids.empty()) return;
  const std::string now = clock::now_iso();
  // The version's file path is queued even when the row has not recorded it yet; the loop below
  // also queues its quarantine copy.
  const std::string file = "project_id || '/' || id || '__v' || CAST(version_no AS text) || '.pdf'";
  for (const std::string& column :
       {std::string{"storage_path"}, std::string{"thumbnail_path"}, file, "'quarantine/' || " + file}) {
    // Parameters start fresh on each pass, since id_list numbers from the current size: $1 is the
    // timestamp and the ids start at $2.
    db::Params params{Param::of(now)};
    const std::string list = id_list(sheet_ids, params);
    connection.exec("INSERT INTO storage_removals (path, project_id, queued_at) SELECT " + column +
                        ", project_id, $1 FROM sheets WHERE id IN (" + list + ") AND " + column +
                        " IS NOT NULL ON CONFLICT (path) DO NOTHING",
                    params);
  }
}

void queue_project_folders(db::Connection& connection, const std::vector<std::string>& project_ids) {
  const std::string now = clock::now_iso();
  for (const auto& project : project_ids) {
    // Queues the project's folder prefix and its quarantine folder; a path already queued is
    // skipped by ON CONFLICT.
    for (const auto& folder : {project + "/", "quarantine/" + project + "/"}) {
      connection.exec(
          "INSERT INTO storage_removals (path, project_id, queued_at) VALUES ($1, $2, $3) ON CONFLICT (path) DO "
          "NOTHING",
          {Param::of(folder), Param::of(project), Param::of(now)});
    }
  }
}

}  // namespace veridraft::domain
