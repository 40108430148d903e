#pragma once

#include <string>
#include <string_view>

// Roles in an organisation, highest first: "owner", "admin", "billing", "member", "guest". Owners
// and admins run the organisation (members, invitations, moving projects in); nobody hands out a
// role above their own, and "owner" only comes with creating the organisation. The SQL fragments
// are for the table rules, with ":uid" for the caller. Pure; thread-safe.
namespace veridraft::domain {

bool org_role_known(std::string_view role) noexcept;

// Predicate: the caller belongs to the organisation whose id is in org_column.
std::string org_member_sql(std::string_view org_column);
// Predicate: the caller is an owner or admin of that organisation.
std::string org_admin_sql(std::string_view org_column);
// Predicate: role_column holds a role that may be given by hand (known, not "owner") and is not
// above the caller's own role in that organisation.
std::string org_role_grantable_sql(std::string_view role_column, std::string_view org_column);

}  // namespace veridraft::domain
