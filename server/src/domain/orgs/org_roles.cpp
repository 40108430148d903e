/*
 * Builds SQL fragments for organisation role checks in table rules, with ":uid" standing for the
 * caller. Ranks come from the order of one role list. The member and admin predicates are EXISTS
 * subqueries on org_members. The grantable predicate compares the rank of a role column with the
 * rank of the caller's own role. Column arguments are spliced in as text, so they must be SQL
 * expressions.
 */
#include "domain/orgs/org_roles.hpp"

#include <array>

namespace veridraft::domain {
namespace {

// List order sets the rank: owner 5, admin 4, billing 3, member 2, guest 1.
constexpr std::array<std::string_view, 5> kOrgRoles{"owner", "admin", "billing", "member", "guest"};

// The role's rank as SQL: higher is more; unknown roles rank below every known one.
std::string rank_sql(std::string_view role_expression) {
  // For "r" this yields "CASE r WHEN 'owner' THEN 5 … WHEN 'guest' THEN 1 ELSE 0 END".
  std::string sql = "CASE " + std::string{role_expression};
  for (std::size_t i = 0; i < kOrgRoles.size(); ++i) {
    sql += " WHEN '" + std::string{kOrgRoles[i]} + "' THEN " + std::to_string(kOrgRoles.size() - i);
  }
  return sql + " ELSE 0 END";
}

std::string caller_role_sql(std::string_view org_column) {
  return "(SELECT om.role FROM org_members om WHERE om.org_id = " + std::string{org_column} + " AND om.user_id = :uid)";
}

}  // namespace

// Exact, case-sensitive match against the five listed roles.
bool org_role_known(std::string_view role) noexcept {
  for (const auto known : kOrgRoles) {
    if (known == role) return true;
  }
  return false;
}

std::string org_member_sql(std::string_view org_column) {
  return "EXISTS (SELECT 1 FROM org_members om WHERE om.org_id = " + std::string{org_column} +
         " AND om.user_id = :uid)";
}

std::string org_admin_sql(std::string_view org_column) {
  return "EXISTS (SELECT 1 FROM org_members om WHERE om.org_id = " + std::string{org_column} +
         " AND om.user_id = :uid AND om.role IN ('owner', 'admin'))";
}

// An admin caller (rank 4) may grant admin, billing, member or guest, while a billing caller (rank
// 3) may grant only billing, member or guest. A non-member's role subquery is null and ranks 0, so
// nothing is grantable.
std::string org_role_grantable_sql(std::string_view role_column, std::string_view org_column) {
  return "(" + std::string{role_column} + " IN ('admin', 'billing', 'member', 'guest') AND " + rank_sql(role_column) +
         " <= " + rank_sql(caller_role_sql(org_column)) + ")";
}

}  // namespace veridraft::domain
