/*
 * Declares the sheets table of drawing sheets, grouped into version chains by project, sheet_no
 * and version_no, which together are unique. Members who may upload insert and update, and
 * deleteSheets is needed to remove. The server alone fills the calibration, lock, scan and count
 * columns. Updates pass check_sheet_update_body first, check_written_sheets rechecks every write
 * afterwards, and deletes run before_sheets_deleted.
 */
#include "access/capabilities.hpp"
#include "domain/sheets/sheet_rules.hpp"
#include "tables/tables.hpp"

namespace veridraft::tables {
using access::Capability;
using schema::column;
using schema::Fill;
using T = schema::ColumnType;

// Drawing sheets and their versions. scan_status is written by the upload gate alone: a client
// cannot vouch for its own file. Locked chains and past versions are refused by the sheet write
// rules (domain/sheets/sheet_rules.hpp) with their own messages.
schema::Table sheets() {
  // The unique triple lets a sheet number hold each version number only once per project; for
  // example, two uploads that both claim version 2 of one sheet_no collide.
  return {
      "sheets",
      {column("id", T::uuid, Fill::new_uuid),
       column("project_id", T::uuid, Fill::client, true),
       column("name", T::text),
       column("code", T::text),
       column("set_name", T::text),
       column("scale", T::text),
       column("page_count", T::integer),
       column("sheet_no", T::text),
       column("version_no", T::integer),
       column("is_current", T::boolean),
       column("version_set_id", T::uuid),
       column("superseded_by", T::uuid),
       column("revision", T::text),
       column("calibration", T::json, Fill::server),
       column("discipline", T::text),
       column("floor", T::text),
       column("zone", T::text),
       column("review_status_counts", T::json, Fill::server),
       column("thumbnail_path", T::text),
       column("locked_at", T::timestamp, Fill::server),
       column("locked_by", T::uuid, Fill::server),
       column("storage_path", T::text),
       column("scan_status", T::text, Fill::server),
       column("file_type", T::text),
       column("markup_count", T::integer, Fill::server),
       column("created_at", T::timestamp, Fill::created_now),
       column("updated_at", T::timestamp, Fill::now)},
      {{"uq_sheets_chain_version", {"project_id", "sheet_no", "version_no"}}},
      {.select = access::member_may("sheets.project_id", Capability::view),
       .insert = access::member_may("sheets.project_id", Capability::uploadSheets),
       .update = access::member_may("sheets.project_id", Capability::uploadSheets),
       .remove = access::member_may("sheets.project_id", Capability::deleteSheets)},
      {},
      {.before_update = [](const boost::json::object& body) { domain::check_sheet_update_body(body); },
       .after_write =
           [](db::Connection& connection, const api::Caller&, const std::vector<std::string>& ids, bool inserted,
              const boost::json::object* update_body) {
             // path_only is true only for an update whose body has exactly one key, storage_path.
             // An insert has a null body, and an update of name plus storage_path has size 2, so
             // both give false.
             const bool path_only = update_body && update_body->size() == 1 && update_body->contains("storage_path");
             // The flag lets check_written_sheets treat a bare file-path change apart from other
             // writes.
             domain::check_written_sheets(connection, ids, inserted, path_only);
             return std::vector<api::RowChange>{};
           },
       .before_delete = [](db::Connection& connection,
                           const std::vector<std::string>& ids) { domain::before_sheets_deleted(connection, ids); }},
  };
}

}  // namespace veridraft::tables
