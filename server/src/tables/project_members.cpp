/*
 * Declares the project_members table, whose rows carry a role and a status. Any member who can
 * view reads them, and writes are gated by the manageMembers capability.
 */
#include "access/capabilities.hpp"
#include "domain/projects/membership.hpp"
#include "tables/tables.hpp"

namespace veridraft::tables {
using access::Capability;
using schema::column;
using schema::Fill;
using T = schema::ColumnType;

// The owner manages members; a member may leave (but the owner may not remove themselves). A
// member who leaves also leaves the project's groups.
schema::Table project_members() {
  // No rule lets anyone insert, update or delete an owner row, and the update rule also forbids
  // changing one's own row. A delete goes through for the member themselves or for a manager.
  // Before the delete, drop_group_places runs on the same connection with the deleted ids, and the
  // unique pair of project and user allows one row per person.
  return {
      "project_members",
      {column("id", T::uuid, Fill::new_uuid), column("project_id", T::uuid, Fill::client, true),
       column("user_id", T::uuid, Fill::client, true), column("role", T::text, Fill::client, true),
       column("status", T::text), column("invited_by", T::uuid, Fill::caller),
       column("created_at", T::timestamp, Fill::created_now)},
      {{"uq_project_members_user", {"project_id", "user_id"}}},
      {.select = access::member_may("project_members.project_id", Capability::view),
       .insert = access::member_may("project_members.project_id", Capability::manageMembers) +
                 " AND project_members.role <> 'owner'",
       .update = access::member_may("project_members.project_id", Capability::manageMembers) +
                 " AND project_members.role <> 'owner' AND project_members.user_id <> :uid",
       .remove = "project_members.role <> 'owner' AND (project_members.user_id = :uid OR " +
                 access::member_may("project_members.project_id", Capability::manageMembers) + ")"},
      {},
      {.before_delete = [](db::Connection& connection,
                           const std::vector<std::string>& ids) { domain::drop_group_places(connection, ids); }},
  };
}

}  // namespace veridraft::tables
