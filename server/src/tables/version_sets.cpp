#include "access/capabilities.hpp"
#include "tables/tables.hpp"

namespace veridraft::tables {
using access::Capability;
using schema::column;
using schema::Fill;
using T = schema::ColumnType;

// Named issue sets of a project's sheets, kept by the members who may upload.
schema::Table version_sets() {
  const std::string keep = access::member_may("version_sets.project_id", Capability::uploadSheets);
  return {
      "version_sets",
      {column("id", T::uuid, Fill::new_uuid), column("project_id", T::uuid, Fill::client, true),
       column("name", T::text, Fill::client, true), column("issue_date", T::text),
       column("created_at", T::timestamp, Fill::created_now)},
      {},
      {.select = access::member_may("version_sets.project_id", Capability::view),
       .insert = keep,
       .update = keep,
       .remove = keep},
      {},
      {},
  };
}

}  // namespace veridraft::tables
