/*
 * Reads mention tokens from comment bodies and resolves them to project users. mention_ids is a
 * pure text scan returning distinct lower-case ids. mentioned_users checks each id first as an
 * active member and then as a project group, expanding groups to their active members. It throws
 * on the first id that matches neither.
 */
#include "domain/notify/mentions.hpp"

#include <algorithm>
#include <cctype>
#include <set>

#include "api/api_error.hpp"
#include "crypto/tokens.hpp"

namespace veridraft::domain {
using db::Param;

namespace {

constexpr std::size_t kUuidLength = 36;

std::string lower(std::string_view text) {
  std::string out{text};
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::vector<std::string> mention_ids(std::string_view body) {
  std::vector<std::string> ids;
  // The search resumes two characters past each "@[", so a malformed token does not hide a later
  // valid one.
  for (auto at = body.find("@["); at != std::string_view::npos; at = body.find("@[", at + 2)) {
    // The name never holds brackets, parentheses or line breaks: the first "]" ends it.
    const auto close = body.find_first_of("[]()\r\n", at + 2);
    // Example: in "@[name](" followed by a 36-character id and ")", close points at "]",
    // body[close+1] must be "(" and body[close+38] must be ")". A body too short to hold that ")"
    // is skipped.
    if (close == std::string_view::npos || body[close] != ']' || close + 2 + kUuidLength >= body.size()) continue;
    if (body[close + 1] != '(' || body[close + 2 + kUuidLength] != ')') continue;
    // Lower-casing makes ids differing only in letter case count as one mention.
    const auto id = lower(body.substr(close + 2, kUuidLength));
    if (!crypto::is_uuid(id)) continue;
    // A linear search keeps first-appearance order while removing repeats.
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  }
  return ids;
}

std::vector<std::string> mentioned_users(db::Connection& connection, const std::string& project_id,
                                         const std::vector<std::string>& ids) {
  std::set<std::string> users;
  for (const auto& id : ids) {
    // user_id is lower-cased in the comparison because the ids arrive lower-cased from
    // mention_ids.
    const auto member = connection.exec(
        "SELECT user_id FROM project_members WHERE project_id = $1 AND lower(user_id) = $2 AND status = 'active'",
        {Param::of(project_id), Param::of(id)});
    if (!member.empty()) {
      users.insert(member.rows[0][0].value_or(""));
      continue;
    }
    const auto group = connection.exec("SELECT id FROM project_groups WHERE project_id = $1 AND lower(id) = $2",
                                       {Param::of(project_id), Param::of(id)});
    // The first id that is neither an active member nor a group aborts the whole resolution, so no
    // partial list is returned.
    if (group.empty()) {
      throw api::ApiError(http::Status::bad_request, "P0001", "이 프로젝트의 멤버나 그룹만 멘션할 수 있습니다.",
                          "mention_outside_project");
    }
    // Only active members: a group keeps the rows of members who left.
    const auto members = connection.exec(
        "SELECT g.user_id FROM project_group_members g JOIN project_members m ON m.project_id = g.project_id "
        "AND m.user_id = g.user_id AND m.status = 'active' WHERE g.group_id = $1 AND g.project_id = $2",
        {Param::of(group.rows[0][0].value_or("")), Param::of(project_id)});
    for (const auto& row : members.rows) users.insert(row[0].value_or(""));
  }
  // The set removes users reached through several ids or groups and returns them in sorted order,
  // not mention order.
  return {users.begin(), users.end()};
}

}  // namespace veridraft::domain
