/*
 * Declares the project_group_members table, which links a user to a group within one project. Any
 * member with view rights reads the links, those who may manage groups add or remove them, and the
 * update rule is empty.
 */
#include "access/capabilities.hpp"
#include "tables/tables.hpp"

namespace veridraft::tables {
using access::Capability;
using schema::column;
using schema::Fill;
using T = schema::ColumnType;

// A group holds active members of its own project only.
schema::Table project_group_members() {
  // The insert rule requires that the group belongs to the row's project and that the user is an
  // active member there. The unique pair of group_id and user_id stops the same person being added
  // to a group twice.
  return {
      "project_group_members",
      {column("id", T::uuid, Fill::new_uuid), column("group_id", T::uuid, Fill::client, true),
       column("user_id", T::uuid, Fill::client, true), column("project_id", T::uuid, Fill::client, true),
       column("created_at", T::timestamp, Fill::created_now)},
      {{"uq_project_group_members_user", {"group_id", "user_id"}}},
      {.select = access::member_may("project_group_members.project_id", Capability::view),
       .insert = access::member_may("project_group_members.project_id", Capability::manageGroups) +
                 " AND EXISTS (SELECT 1 FROM project_groups g WHERE g.id = project_group_members.group_id AND "
                 "g.project_id = project_group_members.project_id) AND EXISTS (SELECT 1 FROM project_members m "
                 "WHERE m.project_id = project_group_members.project_id AND m.user_id = "
                 "project_group_members.user_id AND m.status = 'active')",
       .update = "",
       .remove = access::member_may("project_group_members.project_id", Capability::manageGroups)},
      {},
      {},
  };
}

}  // namespace veridraft::tables
