#include "access/capabilities.hpp"
#include "domain/markups/markup_payload.hpp"
#include "domain/markups/sheet_counts.hpp"
#include "domain/markups/stale_writes.hpp"
#include "tables/tables.hpp"

namespace veridraft::tables {
using access::Capability;
using schema::column;
using schema::Fill;
using T = schema::ColumnType;

// Private rows are seen by their author (and by whoever may read private markups); published
// rows by every member. Writes through REST are the author's own rows; deletion is soft, by procedure. A stale
// autosave does not overwrite what another member changed since (domain/markups/stale_writes.hpp).
schema::Table markups() {
  return {
      "markups",
      {column("id", T::uuid, Fill::new_uuid), column("sheet_id", T::uuid, Fill::client, true),
       column("project_id", T::uuid, Fill::client, true), column("ann_id", T::text, Fill::client, true),
       column("kind", T::text), column("payload", T::json), column("page_index", T::integer), column("layer", T::text),
       column("review_status", T::text), column("author", T::uuid, Fill::caller),
       column("visibility", T::text, Fill::server), column("published_by", T::uuid, Fill::server),
       column("published_at", T::timestamp, Fill::server), column("created_at", T::timestamp, Fill::created_now),
       column("updated_at", T::timestamp, Fill::now), column("deleted_at", T::timestamp),
       column("deleted_by", T::uuid, Fill::server), column("foreign_edit_at", T::timestamp, Fill::server),
       column("author_version_at", T::text, Fill::server)},
      {{"uq_markups_sheet_ann", {"sheet_id", "ann_id"}}},
      {.select = access::member_may("markups.project_id", Capability::view) +
                 " AND (markups.visibility = 'published' OR markups.author IS NULL OR markups.author = :uid OR " +
                 access::member_may("markups.project_id", Capability::readPrivateMarkups) + ")",
       .insert = access::member_may("markups.project_id", Capability::editMarkup) +
                 " AND markups.author = :uid AND EXISTS (SELECT 1 FROM sheets s WHERE s.id = markups.sheet_id "
                 "AND s.project_id = markups.project_id)",
       .update = access::member_may("markups.project_id", Capability::editMarkup) +
                 " AND (markups.author IS NULL OR markups.author = :uid)",
       .remove = ""},
      {},
      {.before_insert =
           [](db::Connection& connection, const api::Caller& caller, const api::Keys&,
              std::vector<boost::json::object>& rows) {
             domain::drop_stale_markup_writes(connection, caller, rows);
             return schema::Revealed{};
           },
       .after_write =
           [](db::Connection& connection, const api::Caller& caller, const std::vector<std::string>& ids, bool,
              const boost::json::object*) {
             domain::check_written_markups(connection, ids);
             domain::clear_foreign_change(connection, caller, ids);
             auto sheets = domain::sheets_of_markups(connection, ids);
             domain::recount_sheets(connection, sheets);
             // The recount changes the sheets' rows: their subscribers (the sheet list's counts) hear of it.
             std::vector<api::RowChange> changes;
             if (!sheets.empty()) changes.push_back({"sheets", api::RowChange::Kind::update, std::move(sheets)});
             return changes;
           }},
  };
}

}  // namespace veridraft::tables
