#include "domain/orgs/org_roles.hpp"
#include "tables/tables.hpp"

namespace veridraft::tables {
using schema::column;
using schema::Fill;
using T = schema::ColumnType;

// Organisations are seen by their members. They are made with create_org (which makes the caller
// the owner); owners and admins rename them; only an owner deletes one.
schema::Table orgs() {
  return {
      "orgs",
      {column("id", T::uuid, Fill::server), column("name", T::text, Fill::client, true), column("business_no", T::text),
       column("created_by", T::uuid, Fill::server), column("created_at", T::timestamp, Fill::server)},
      {},
      {.select = domain::org_member_sql("orgs.id"),
       .insert = "",
       .update = domain::org_admin_sql("orgs.id"),
       .update_columns = {"name", "business_no"},
       .remove = "EXISTS (SELECT 1 FROM org_members om WHERE om.org_id = orgs.id AND om.user_id = :uid "
                 "AND om.role = 'owner')"},
      {},
      {},
  };
}

}  // namespace veridraft::tables
