#include "domain/projects/membership.hpp"
#include "schema/catalog.hpp"
#include "tables/tables.hpp"

namespace veridraft::tables {
using schema::column;
using schema::Fill;
using T = schema::ColumnType;

// The owner manages members; a member may leave (but the owner may not remove themselves). A
// member who leaves also leaves the project's groups.
schema::Table project_members() {
  return {
      "project_members",
      {column("id", T::uuid, Fill::new_uuid), column("project_id", T::uuid, Fill::client, true),
       column("user_id", T::uuid, Fill::client, true), column("role", T::text, Fill::client, true),
       column("status", T::text), column("invited_by", T::uuid, Fill::caller),
       column("created_at", T::timestamp, Fill::created_now)},
      {{"uq_project_members_user", {"project_id", "user_id"}}},
      {.select = schema::member_of("project_members.project_id"),
       .insert = schema::member_with_role("project_members.project_id", schema::kManageRoles) +
                 " AND project_members.role <> 'owner'",
       .update = schema::member_with_role("project_members.project_id", schema::kManageRoles) +
                 " AND project_members.role <> 'owner' AND project_members.user_id <> :uid",
       .remove = "project_members.role <> 'owner' AND (project_members.user_id = :uid OR " +
                 schema::member_with_role("project_members.project_id", schema::kManageRoles) + ")"},
      {},
      {.before_delete = [](db::Connection& connection,
                           const std::vector<std::string>& ids) { domain::drop_group_places(connection, ids); }},
  };
}

}  // namespace veridraft::tables
