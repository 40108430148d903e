#include "domain/orgs/org_procedures.hpp"
#include "domain/orgs/org_roles.hpp"
#include "tables/tables.hpp"

namespace veridraft::tables {
using schema::column;
using schema::Fill;
using T = schema::ColumnType;

// Invite codes, for an organisation's owners and admins only. A code is valid for 14 days, for a
// role no higher than its issuer's, and only to the invited address (accept_org_invitation). It is
// kept as its digest; the issuer sees it in the insert answer, and owners and admins can fetch a
// pending one again with org_invitation_code. A pending invitation may be revoked, nothing else.
schema::Table org_invitations() {
  return {
      "org_invitations",
      {column("id", T::uuid, Fill::new_uuid), column("org_id", T::uuid, Fill::client, true),
       column("email", T::text, Fill::client, true), column("role", T::text),
       column("invited_by", T::uuid, Fill::caller), column("status", T::text), column("token", T::text, Fill::server),
       column("token_digest", T::text, Fill::server), column("expires_at", T::timestamp, Fill::server),
       column("accepted_by", T::uuid, Fill::server), column("accepted_at", T::timestamp, Fill::server),
       column("created_at", T::timestamp, Fill::created_now)},
      {{"uq_org_invitations_token", {"token_digest"}}},
      {.select = domain::org_admin_sql("org_invitations.org_id"),
       .insert = domain::org_admin_sql("org_invitations.org_id") + " AND " +
                 domain::org_role_grantable_sql("org_invitations.role", "org_invitations.org_id"),
       .update = domain::org_admin_sql("org_invitations.org_id") + " AND org_invitations.status = 'pending'",
       .update_check = domain::org_admin_sql("org_invitations.org_id") + " AND org_invitations.status = 'revoked'",
       .update_columns = {"status"},
       .remove = ""},
      {{"token_digest", "1 = 0"}},
      {.before_insert =
           [](db::Connection&, const api::Caller&, const api::Keys& keys, std::vector<boost::json::object>& rows) {
             schema::Revealed revealed{"token", {}};
             for (auto& row : rows) {
               std::string code = domain::fill_org_invitation(row, keys);
               revealed.by_id.emplace(std::string{row["id"].as_string()}, std::move(code));
             }
             return revealed;
           }},
  };
}

}  // namespace veridraft::tables
