/*
 * Keeps member rows in step with projects. New projects get their owner membership, and members
 * about to be removed first leave their project's groups. Both run one statement per id.
 */
#include "domain/projects/membership.hpp"

#include <boost/json.hpp>

#include "clock/iso_time.hpp"
#include "crypto/tokens.hpp"

namespace veridraft::domain {
using db::Param;

void add_owner_members(db::Connection& connection, const std::vector<std::string>& project_ids) {
  for (const auto& project : project_ids) {
    // The owner comes from the projects row itself, so an id without a project inserts nothing. ON
    // CONFLICT keeps an existing owner membership, so calling twice is harmless.
    connection.exec(
        "INSERT INTO project_members (id, project_id, user_id, role, status, invited_by, created_at) "
        "SELECT $1, id, owner_id, 'owner', 'active', owner_id, $3 FROM projects WHERE id = $2 "
        "ON CONFLICT (project_id, user_id) DO NOTHING",
        {Param::of(crypto::random_uuid()), Param::of(project), Param::of(clock::now_iso())});
  }
}

void drop_group_places(db::Connection& connection, const std::vector<std::string>& member_ids) {
  for (const auto& member : member_ids) {
    connection.exec(
        "DELETE FROM project_group_members WHERE EXISTS (SELECT 1 FROM project_members m WHERE m.id = $1 "
        "AND m.project_id = project_group_members.project_id AND m.user_id = project_group_members.user_id)",
        {Param::of(member)});
  }
}

}  // namespace veridraft::domain
