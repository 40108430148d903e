#include "domain/orgs/org_roles.hpp"
#include "tables/tables.hpp"

namespace veridraft::tables {
using schema::column;
using schema::Fill;
using T = schema::ColumnType;

// Members see each other. People join only through create_org and accept_org_invitation. Owners
// and admins change other members' roles (never an owner's, never above their own) and remove
// members; anyone but an owner may leave. An owner can neither leave nor be removed.
schema::Table org_members() {
  return {
      "org_members",
      {column("id", T::uuid, Fill::server), column("org_id", T::uuid, Fill::server),
       column("user_id", T::uuid, Fill::server), column("role", T::text, Fill::client, true),
       column("created_at", T::timestamp, Fill::server)},
      {{"uq_org_members_user", {"org_id", "user_id"}}},
      {.select = domain::org_member_sql("org_members.org_id"),
       .insert = "",
       .update = domain::org_admin_sql("org_members.org_id") + " AND org_members.role <> 'owner'",
       .update_check = domain::org_role_grantable_sql("org_members.role", "org_members.org_id"),
       .update_columns = {"role"},
       .remove = "org_members.role <> 'owner' AND (org_members.user_id = :uid OR " +
                 domain::org_admin_sql("org_members.org_id") + ")"},
      {},
      {},
  };
}

}  // namespace veridraft::tables
