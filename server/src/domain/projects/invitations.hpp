#pragma once

#include <boost/json/object.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "api/caller.hpp"
#include "clock/iso_time.hpp"
#include "db/connection.hpp"
#include "rpc/registry.hpp"

namespace veridraft::domain {

inline constexpr int kInvitationDays = 7;

// An e-mail address as invitations keep it: trimmed, lower case. Pure.
std::string normalised_email(std::string_view text);
// One "@" with text on both sides, no spaces or control characters (it becomes a mail header). Pure.
bool plausible_email(std::string_view email);
// Whether an invitation's expiry (ISO-8601) has passed at now: none never expires, an unreadable
// one counts as passed. Pure.
bool expired(const std::string& expires_at, clock::TimePoint now);

// An invitation's link token: derived from its id with the server's key, so the invitation
// e-mail can carry it while the database keeps only its digest. Pure; thread-safe.
std::string invitation_token(const api::Keys& keys, std::string_view invitation_id);

// Completes a new invitation row before insert: its id (unless given), the token digest,
// status "pending", the expiry and the normalised e-mail. Returns the raw token, which the
// inviting owner sees once. Throws api::ApiError 400 for an e-mail address that is not one.
std::string fill_invitation(boost::json::object& row, const api::Keys& keys);

// What the invitation e-mail needs about one invitation.
struct InvitationFacts {
  std::string id;
  std::string project_id;
  std::string project_name;
  std::string email;
  std::string role;
  std::string status;
  std::string expires_at;
};
std::optional<InvitationFacts> find_invitation(db::Connection& connection, const std::string& invitation_id);
// Why an invitation cannot be accepted by a user signed in with caller_email at now; empty
// when it can. Revoked, used and expired invitations are refused, as is any other address
// (compared without case). Pure.
struct InvitationState {
  std::string status;
  std::string expires_at;  // ISO-8601; empty = no expiry
  std::string email;
};
std::string acceptance_refusal(const InvitationState& invitation, std::string_view caller_email, clock::TimePoint now);

// Pending and not past its expiry.
bool invitation_open(const InvitationFacts& facts);

// accept_invitation(p_token) → the project id. The caller must be signed in with the invited
// address; the invitation must be pending and unexpired. A repeated acceptance by the same
// user answers the project id again. my_pending_invitations() → the pending invitations to the
// caller's confirmed address, each with its link token. `keys` must outlive the registry.
void register_invitation_procedures(rpc::Registry& registry, const api::Keys& keys);

}  // namespace veridraft::domain
