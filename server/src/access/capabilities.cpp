/*
 * Answers capability questions from kCapabilityTable, whose rows hold a name and a held flag for
 * each entry of kRoles at the same index. role_may reads the flag for one role, and member_may
 * turns the same row into an SQL membership predicate, so in-code checks and table rules come from
 * one source.
 */
#include "access/capabilities.hpp"

namespace veridraft::access {
namespace {

const CapabilityRow& row_of(Capability capability) noexcept {
  for (const auto& row : kCapabilityTable) {
    if (row.capability == capability) return row;
  }
  return kCapabilityTable[0];  // unreachable: the table holds every enumerator
}

}  // namespace

bool role_may(std::string_view role, Capability capability) noexcept {
  const auto& held = row_of(capability).held;
  // An empty or unknown role matches no entry and falls through to false.
  for (std::size_t i = 0; i < kRoles.size(); ++i) {
    if (kRoles[i] == role) return held[i];
  }
  return false;
}

std::string_view capability_name(Capability capability) noexcept { return row_of(capability).name; }

std::string member_may(std::string_view project_column, Capability capability) {
  const auto& held = row_of(capability).held;
  std::string roles;
  for (std::size_t i = 0; i < kRoles.size(); ++i) {
    // Two holding roles named a and b produce 'a','b' for the IN list.
    if (held[i]) roles += (roles.empty() ? "'" : ",'") + std::string{kRoles[i]} + "'";
  }
  // A capability no role holds is refused outright.
  if (roles.empty()) return "1 = 0";
  // project_column is pasted verbatim as SQL text, and :uid stays a named parameter for the
  // statement to bind.
  return "EXISTS (SELECT 1 FROM project_members pm WHERE pm.project_id = " + std::string{project_column} +
         " AND pm.user_id = :uid AND pm.status = 'active' AND pm.role IN (" + roles + "))";
}

}  // namespace veridraft::access
