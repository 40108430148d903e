/*
 * Reads the sheet fields the upload gate needs, derives where a sheet version's file lives in the
 * drawings bucket, and records the scan outcome on the sheet row.
 */
#include "storage/sheet_files.hpp"

#include "clock/iso_time.hpp"

namespace veridraft::storage {
using db::Param;

std::optional<SheetFileRow> find_sheet_file(db::Connection& connection, std::string_view sheet_id) {
  const auto result =
      connection.exec("SELECT id, project_id, version_no, file_type, scan_status FROM sheets WHERE id = $1",
                      {Param::of(std::string{sheet_id})});
  if (result.empty()) return std::nullopt;
  const auto& row = result.rows[0];
  // Null text columns become empty strings, and the version number falls back to 1.
  return SheetFileRow{row[0].value_or(""), row[1].value_or(""), db::to_integer(row[2], 1), row[3].value_or(""),
                      row[4].value_or("")};
}

std::string sheet_file_path(const SheetFileRow& sheet) {
  // For example, project "p1", sheet "s9" and version 3 give "p1/s9__v3.pdf".
  return sheet.project_id + "/" + sheet.id + "__v" + std::to_string(sheet.version_no) + ".pdf";
}

void set_scan_status(db::Connection& connection, std::string_view sheet_id, std::string_view status) {
  // Also stamps updated_at with the current time.
  connection.exec("UPDATE sheets SET scan_status = $2, updated_at = $3 WHERE id = $1",
                  {Param::of(std::string{sheet_id}), Param::of(std::string{status}), Param::of(clock::now_iso())});
}

}  // namespace veridraft::storage
