#include "crypto/tokens.hpp"
#include "db/migrations/migration.hpp"

namespace veridraft::db {
namespace {

// Member rows are the one record of roles: every project's owner holds an active "owner" row.
// Projects written before that was kept get theirs.
void add_missing_owner_members(Connection& connection) {
  const auto owners = connection.exec(
      "SELECT p.id, p.owner_id, p.created_at FROM projects p WHERE NOT EXISTS (SELECT 1 FROM project_members m "
      "WHERE m.project_id = p.id AND m.user_id = p.owner_id) AND EXISTS (SELECT 1 FROM auth_users u "
      "WHERE u.id = p.owner_id)");
  for (const auto& row : owners.rows) {
    connection.exec(
        "INSERT INTO project_members (id, project_id, user_id, role, status, invited_by, created_at) "
        "VALUES ($1, $2, $3, 'owner', 'active', $3, $4)",
        {Param::of(crypto::random_uuid()), Param::of(row[0].value_or("")), Param::of(row[1].value_or("")),
         Param::of(row[2].value_or(""))});
  }
  connection.exec(
      "UPDATE project_members SET role = 'owner', status = 'active' WHERE (role <> 'owner' OR status <> 'active') "
      "AND EXISTS (SELECT 1 FROM projects p WHERE p.id = project_members.project_id "
      "AND p.owner_id = project_members.user_id)");
}

}  // namespace

Migration migration_0006_owner_members() { return {6, "owner_members", "", add_missing_owner_members}; }

}  // namespace veridraft::db
