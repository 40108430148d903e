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

}  // namespace veridraft::domain
