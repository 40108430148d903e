#include "access/capabilities.hpp"
#include "tables/tables.hpp"

namespace veridraft::tables {
using access::Capability;
using schema::column;
using schema::Fill;
using T = schema::ColumnType;

// Sheet share links, listed to those who may share the project's sheets. Links are made and
// revoked through create_sheet_share_token and revoke_sheet_share_token; the token itself is
// never stored, only its digest, which no one reads.
schema::Table share_links() {
  return {
      "share_links",
      {column("id", T::uuid, Fill::server), column("project_id", T::uuid, Fill::server),
       column("target_sheet_id", T::uuid, Fill::server), column("token_digest", T::text, Fill::server),
       column("created_by", T::uuid, Fill::server), column("created_at", T::timestamp, Fill::server),
       column("expires_at", T::timestamp, Fill::server), column("revoked_at", T::timestamp, Fill::server)},
      {{"uq_share_links_token", {"token_digest"}}},
      {.select = access::member_may("share_links.project_id", Capability::shareSheets),
       .insert = "",
       .update = "",
       .remove = ""},
      {{"token_digest", "1 = 0"}},
      {},
  };
}

}  // namespace veridraft::tables
