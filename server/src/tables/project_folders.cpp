/*
 * Declares the project_folders table, whose id, owner and creation time the server fills while the
 * client supplies only the name.
 */
#include "tables/tables.hpp"

namespace veridraft::tables {
using schema::column;
using schema::Fill;
using T = schema::ColumnType;

// Folders are personal: each user sorts their own project list.
schema::Table project_folders() {
  // All four rules compare owner_id to the caller, so no user can see, create, rename or delete
  // another user's folder.
  return {
      "project_folders",
      {column("id", T::uuid, Fill::new_uuid), column("owner_id", T::uuid, Fill::caller),
       column("name", T::text, Fill::client, true), column("created_at", T::timestamp, Fill::created_now)},
      {},
      {.select = "project_folders.owner_id = :uid",
       .insert = "project_folders.owner_id = :uid",
       .update = "project_folders.owner_id = :uid",
       .remove = "project_folders.owner_id = :uid"},
      {},
      {},
  };
}

}  // namespace veridraft::tables
