#include "access/capabilities.hpp"
#include "tables/tables.hpp"

namespace veridraft::tables {
using access::Capability;
using schema::column;
using schema::Fill;
using T = schema::ColumnType;

// External response links as members list them. The token's digest is not a column here: no
// request can read it. Links are made, revoked and used only through their procedures
// (domain/sharing/external_tokens.hpp).
schema::Table external_tokens() {
  return {
      "external_tokens",
      {column("id", T::uuid, Fill::server), column("target_kind", T::text, Fill::server),
       column("target_id", T::uuid, Fill::server), column("project_id", T::uuid, Fill::server),
       column("scope", T::text, Fill::server), column("email", T::text, Fill::server),
       column("created_by", T::uuid, Fill::server), column("expires_at", T::timestamp, Fill::server),
       column("used_at", T::timestamp, Fill::server), column("responded_at", T::timestamp, Fill::server),
       column("revoked_at", T::timestamp, Fill::server), column("created_at", T::timestamp, Fill::server)},
      {},
      {.select = access::member_may("external_tokens.project_id", Capability::view),
       .insert = "",
       .update = "",
       .remove = ""},
      {},
      {},
  };
}

}  // namespace veridraft::tables
