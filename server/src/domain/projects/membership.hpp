#pragma once

#include <boost/json/object.hpp>

#include <string>
#include <vector>

#include "api/caller.hpp"
#include "db/connection.hpp"

namespace veridraft::domain {

// The creator of each new project becomes its "owner" member.
void add_owner_members(db::Connection& connection, const std::vector<std::string>& project_ids);
// Before member rows (project_members ids) are deleted: the members leave their project's groups.
void drop_group_places(db::Connection& connection, const std::vector<std::string>& member_ids);
// The caller's role in the project: the active member role, else "owner" for the project's
// owner_id, else empty (no access).
std::string role_in_project(db::Connection& connection, const api::Caller& caller, const std::string& project_id);
bool role_allows_markup_edit(std::string_view role);

}  // namespace veridraft::domain
