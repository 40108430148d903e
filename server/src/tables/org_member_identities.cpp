#include "domain/orgs/org_roles.hpp"
#include "tables/tables.hpp"

namespace veridraft::tables {
using schema::column;
using schema::Fill;
using T = schema::ColumnType;

// Names and addresses of an organisation's members (a view over members, accounts and profiles),
// for the other members of that organisation. Read-only.
schema::Table org_member_identities() {
  return {
      "org_member_identities",
      {column("id", T::uuid, Fill::server), column("org_id", T::uuid, Fill::server),
       column("user_id", T::uuid, Fill::server), column("name", T::text, Fill::server),
       column("email", T::text, Fill::server)},
      {},
      {.select = domain::org_member_sql("org_member_identities.org_id"), .insert = "", .update = "", .remove = ""},
      {},
      {},
  };
}

}  // namespace veridraft::tables
