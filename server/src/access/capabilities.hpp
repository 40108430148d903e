#pragma once

#include <string>
#include <string_view>

#include "access/capability_table.hpp"  // generated from capability_table.json

namespace veridraft::access {

// What each project role may do, read from the one capability table (capability_table.json).
// Every access decision of the server asks these functions; no path writes a role list of its
// own. All functions are pure and safe from any thread.

// Whether the role ("owner", …) holds the capability. An empty or unknown role holds none: callers
// who are not active members of the project have no capability in it.
bool role_may(std::string_view role, Capability capability) noexcept;

// The capability's name in the table ("uploadSheets", …).
std::string_view capability_name(Capability capability) noexcept;

// SQL predicate for the table rules: the caller (":uid") is an active member of the project whose
// id is in project_column, with a role that holds the capability.
std::string member_may(std::string_view project_column, Capability capability);

}  // namespace veridraft::access
