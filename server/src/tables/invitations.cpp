/*
 * Defines the invitations table and its two write hooks. Before insert, fill_invitation completes
 * each row and returns its raw token. These tokens are collected by row id so that the insert
 * answer can show them. After an insert, notify_invitations is given the new ids and may add row
 * changes. Besides members with the view right, the invited address itself can read its
 * invitations, because the email comparison ignores case.
 */
#include "domain/projects/invitations.hpp"
#include "access/capabilities.hpp"
#include "domain/notify/event_notifications.hpp"
#include "tables/tables.hpp"

namespace veridraft::tables {
using access::Capability;
using schema::column;
using schema::Fill;
using T = schema::ColumnType;

// Link tokens are kept only as digests; the raw token appears once, in the inviting owner's
// insert answer. Only pending and revoked are states an owner may set by hand.
schema::Table invitations() {
  // The column rule 1 = 0 keeps token_digest out of every read. uq_invitations_token keeps two
  // invitations from sharing a digest. Neither insert nor update may set the owner role.
  return {
      "invitations",
      {column("id", T::uuid, Fill::new_uuid), column("project_id", T::uuid, Fill::client, true),
       column("email", T::text, Fill::client, true), column("role", T::text, Fill::client, true),
       column("token", T::text, Fill::server), column("token_digest", T::text, Fill::server), column("status", T::text),
       column("invited_by", T::uuid, Fill::caller), column("created_at", T::timestamp, Fill::created_now),
       column("expires_at", T::timestamp, Fill::server), column("accepted_at", T::timestamp, Fill::server),
       column("accepted_by", T::uuid, Fill::server)},
      {{"uq_invitations_token", {"token_digest"}}},
      {.select = access::member_may("invitations.project_id", Capability::view) +
                 " OR lower(invitations.email) = lower(:email)",
       .insert = access::member_may("invitations.project_id", Capability::invite) + " AND invitations.role <> 'owner'",
       .update = access::member_may("invitations.project_id", Capability::invite) +
                 " AND invitations.role <> 'owner' AND invitations.status IN ('pending', 'revoked')",
       .remove = access::member_may("invitations.project_id", Capability::invite)},
      {{"token_digest", "1 = 0"}},
      {.before_insert =
           [](db::Connection&, const api::Caller&, const api::Keys& keys, std::vector<boost::json::object>& rows) {
             // The Revealed names the column token and starts with no entries; it is filled by row
             // id below.
             schema::Revealed revealed{"token", {}};
             for (auto& row : rows) {
               std::string token = domain::fill_invitation(row, keys);
               // Reads the id after fill_invitation, so the row must hold a string id by then;
               // as_string throws on any other kind.
               revealed.by_id.emplace(std::string{row["id"].as_string()}, std::move(token));
             }
             return revealed;
           },
       .after_write =
           [](db::Connection& connection, const api::Caller& caller, const std::vector<std::string>& ids, bool inserted,
              const boost::json::object*) {
             std::vector<api::RowChange> changes;
             // Only inserts give rise to notifications; an update such as a revoke returns no
             // changes here.
             if (inserted) domain::notify_invitations(connection, caller, ids, changes);
             return changes;
           }},
  };
}

}  // namespace veridraft::tables
