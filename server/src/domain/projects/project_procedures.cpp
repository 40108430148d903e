/*
 * Registers project-level procedures: listing the people who share a project with the caller,
 * handing a project's ownership to another active member, and the sheet overview. Each handler
 * needs a signed-in caller and uses the call's connection. The ownership transfer reports the
 * changed projects row through call.changes.
 */
#include "domain/projects/project_procedures.hpp"

#include <boost/json.hpp>

#include "access/capabilities.hpp"
#include "access/project_role.hpp"
#include "clock/iso_time.hpp"
#include "domain/projects/sheet_overview.hpp"

namespace veridraft::domain {
namespace json = boost::json;

namespace {

json::value member_identities(rpc::Call& call) {
  call.require_signed_in();
  // The address shown is the account's proven one, never a profile field its owner could edit.
  const auto result = call.connection.exec(
      "SELECT DISTINCT p.id, p.name, CASE WHEN u.email_confirmed_at IS NOT NULL THEN u.email END FROM profiles p "
      "JOIN auth_users u ON u.id = p.id "
      "JOIN project_members theirs ON theirs.user_id = p.id AND theirs.status = 'active' "
      "JOIN project_members mine ON mine.project_id = theirs.project_id AND mine.status = 'active' "
      "AND mine.user_id = $1 ORDER BY p.id",
      {db::Param::of(call.caller.user_id)});
  // DISTINCT makes a person who shares several projects with the caller appear once. The caller
  // appears too, through their own membership.
  json::array rows;
  for (const auto& row : result.rows) {
    // A missing profile name or unconfirmed address becomes null, not an empty string, and a
    // missing user_id becomes "".
    rows.push_back(json::object{{"user_id", row[0].value_or("")},
                                {"name", row[1] ? json::value(*row[1]) : json::value(nullptr)},
                                {"email", row[2] ? json::value(*row[2]) : json::value(nullptr)}});
  }
  return rows;
}

// The new owner must be an active member; the former owner stays on as an editor.
json::value transfer_ownership(rpc::Call& call) {
  call.require_signed_in();
  const std::string project = call.text("p_project");
  const std::string next = call.text("p_new_owner");
  // Only a role granting manageMembers passes. This check runs before p_new_owner is looked at, so
  // a non-owner learns nothing about who is a member.
  rpc::Call::require(access::role_in_project(call.connection, call.caller, project), access::Capability::manageMembers,
                     "프로젝트 소유자만 소유권을 넘길 수 있습니다.");
  if (next == call.caller.user_id) rpc::Call::refuse("이미 이 프로젝트의 소유자입니다.");
  const auto member =
      call.connection.exec("SELECT 1 FROM project_members WHERE project_id = $1 AND user_id = $2 AND status = 'active'",
                           {db::Param::of(project), db::Param::of(next)});
  if (member.empty()) rpc::Call::refuse("활성 멤버에게만 소유권을 넘길 수 있습니다.");
  const std::string now = clock::now_iso();
  // The order matters: all owner rows are demoted first, then the chosen member is promoted. Done
  // the other way round, the new owner would be demoted again.
  call.connection.exec("UPDATE project_members SET role = 'editor' WHERE project_id = $1 AND role = 'owner'",
                       {db::Param::of(project)});
  call.connection.exec("UPDATE project_members SET role = 'owner' WHERE project_id = $1 AND user_id = $2",
                       {db::Param::of(project), db::Param::of(next)});
  // projects.owner_id is kept equal to the owner member row. Only the projects change is reported,
  // not the member rows.
  call.connection.exec("UPDATE projects SET owner_id = $2, updated_at = $3 WHERE id = $1",
                       {db::Param::of(project), db::Param::of(next), db::Param::of(now)});
  call.changes.push_back({"projects", api::RowChange::Kind::update, {project}});
  return nullptr;
}

}  // namespace

void register_project_procedures(rpc::Registry& registry) {
  registry.add({"project_member_identities", {}, member_identities});
  register_sheet_overview(registry);
  registry.add({"transfer_project_ownership",
                {{"p_project", rpc::ArgType::uuid}, {"p_new_owner", rpc::ArgType::uuid}},
                transfer_ownership});
}

}  // namespace veridraft::domain
