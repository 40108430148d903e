/*
 * Declares the project_groups table. Members who can view read the groups, and every write needs
 * the manageGroups capability.
 */
#include "access/capabilities.hpp"
#include "tables/tables.hpp"

namespace veridraft::tables {
using access::Capability;
using schema::column;
using schema::Fill;
using T = schema::ColumnType;

// Member groups, mention targets, kept by owners and editors.
schema::Table project_groups() {
  // One rule string, built once, serves insert, update and delete alike, so changing who may keep
  // groups means changing only this call.
  const std::string keep = access::member_may("project_groups.project_id", Capability::manageGroups);
  return {
      "project_groups",
      {column("id", T::uuid, Fill::new_uuid), column("project_id", T::uuid, Fill::client, true),
       column("name", T::text, Fill::client, true), column("color", T::text),
       column("created_at", T::timestamp, Fill::created_now)},
      {},
      {.select = access::member_may("project_groups.project_id", Capability::view),
       .insert = keep,
       .update = keep,
       .remove = keep},
      {},
      {},
  };
}

}  // namespace veridraft::tables
