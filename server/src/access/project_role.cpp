/*
 * Finds the caller's role in a project: the operator key counts as owner, others are looked up in
 * their active member row, and anyone else gets an empty role.
 */
#include "access/project_role.hpp"

namespace veridraft::access {

std::string role_in_project(db::Connection& connection, const api::Caller& caller, const std::string& project_id) {
  // Returns before any query, so the operator key gets owner even in projects without member rows.
  if (caller.role == api::Role::service) return "owner";
  if (!caller.signed_in()) return {};
  const auto member =
      connection.exec("SELECT role FROM project_members WHERE project_id = $1 AND user_id = $2 AND status = 'active'",
                      {db::Param::of(project_id), db::Param::of(caller.user_id)});
  // No active row, or a null role column, gives the empty role that role_may refuses.
  return member.empty() ? std::string{} : member.rows[0][0].value_or("");
}

}  // namespace veridraft::access
