#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/connection.hpp"

// Mentions inside comment and message bodies: the token "@[<name>](<uuid>)", where the uuid is a
// member's user id or a member group's id.
namespace veridraft::domain {

// The distinct ids (lower case, in order of first appearance) of the well-formed mention tokens
// in the body. Pure; thread-safe.
std::vector<std::string> mention_ids(std::string_view body);

// The users the ids reach in the project: members as themselves, groups as their members.
// Throws api::ApiError 400 (code "mention_outside_project" in details) when an id is neither an
// active member nor a group of the project. Runs in the caller's transaction.
std::vector<std::string> mentioned_users(db::Connection& connection, const std::string& project_id,
                                         const std::vector<std::string>& ids);

}  // namespace veridraft::domain
