#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "db/connection.hpp"

namespace veridraft::storage {

// What the upload gate needs of a sheet row.
struct SheetFileRow {
  std::string id;
  std::string project_id;
  std::int64_t version_no = 1;
  std::string file_type;    // "pdf", "jpg", …; empty when unset (a PDF)
  std::string scan_status;  // "clean" once the gate promoted a file
};

// The sheet row by id, or nothing. Throws db::DbError.
std::optional<SheetFileRow> find_sheet_file(db::Connection& connection, std::string_view sheet_id);

// "<project>/<sheet>__v<n>.pdf": where a sheet version's file lives in the drawings bucket
// (".pdf" whatever the file type).
std::string sheet_file_path(const SheetFileRow& sheet);

// Records the outcome of the upload scan on the sheet row. Throws db::DbError.
void set_scan_status(db::Connection& connection, std::string_view sheet_id, std::string_view status);

}  // namespace veridraft::storage
