/*
 * Declares the sheet_tags table, which joins sheets to project tags. Viewers read the links,
 * members with uploadSheets add and remove them, and the update rule is empty.
 */
#include "access/capabilities.hpp"
#include "tables/tables.hpp"

namespace veridraft::tables {
using access::Capability;
using schema::column;
using schema::Fill;
using T = schema::ColumnType;

// A tag on a sheet: both must belong to the row's project.
schema::Table sheet_tags() {
  // An insert goes through only if both the sheet and the tag carry the row's project_id. The
  // unique pair of sheet_id and tag_id keeps a tag from being attached twice to one sheet.
  return {
      "sheet_tags",
      {column("id", T::uuid, Fill::new_uuid), column("sheet_id", T::uuid, Fill::client, true),
       column("tag_id", T::uuid, Fill::client, true), column("project_id", T::uuid, Fill::client, true),
       column("created_at", T::timestamp, Fill::created_now)},
      {{"uq_sheet_tags_sheet_tag", {"sheet_id", "tag_id"}}},
      {.select = access::member_may("sheet_tags.project_id", Capability::view),
       .insert = access::member_may("sheet_tags.project_id", Capability::uploadSheets) +
                 " AND EXISTS (SELECT 1 FROM sheets s WHERE s.id = sheet_tags.sheet_id AND s.project_id = "
                 "sheet_tags.project_id) AND EXISTS (SELECT 1 FROM project_tags t WHERE t.id = sheet_tags.tag_id "
                 "AND t.project_id = sheet_tags.project_id)",
       .update = "",
       .remove = access::member_may("sheet_tags.project_id", Capability::uploadSheets)},
      {},
      {},
  };
}

}  // namespace veridraft::tables
