/*
 * Declares the project_tags table of named, coloured tags for each project. Members read them, and
 * those with uploadSheets keep them.
 */
#include "access/capabilities.hpp"
#include "tables/tables.hpp"

namespace veridraft::tables {
using access::Capability;
using schema::column;
using schema::Fill;
using T = schema::ColumnType;

// A project's sheet tags, kept by the members who may upload.
schema::Table project_tags() {
  // The shared keep string gives insert, update and delete the same uploadSheets check, the
  // capability sheet_tags also requires for attaching tags.
  const std::string keep = access::member_may("project_tags.project_id", Capability::uploadSheets);
  return {
      "project_tags",
      {column("id", T::uuid, Fill::new_uuid), column("project_id", T::uuid, Fill::client, true),
       column("name", T::text, Fill::client, true), column("color", T::text),
       column("created_at", T::timestamp, Fill::created_now)},
      {},
      {.select = access::member_may("project_tags.project_id", Capability::view),
       .insert = keep,
       .update = keep,
       .remove = keep},
      {},
      {},
  };
}

}  // namespace veridraft::tables
