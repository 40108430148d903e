#pragma once

#include <string>

#include "api/caller.hpp"
#include "db/connection.hpp"

namespace veridraft::access {

// The caller's role in the project: the role of their active member row, "owner" for the operator
// key, empty when they are not an active member or not signed in. Member rows are the only record
// of roles: a project's owner always holds an active "owner" row (written with the project, moved
// by transfer_project_ownership), so projects.owner_id is not consulted. Runs in the caller's
// transaction; throws db::DbError.
std::string role_in_project(db::Connection& connection, const api::Caller& caller, const std::string& project_id);

}  // namespace veridraft::access
