#pragma once

#include <boost/json/object.hpp>

#include <string>
#include <string_view>

#include "api/caller.hpp"
#include "rpc/registry.hpp"

namespace veridraft::domain {

inline constexpr int kOrgInvitationDays = 14;

// An invite code: derived from the invitation's id with the server's key, so owners and admins can
// copy a pending code again while the database keeps only its digest. Pure; thread-safe.
std::string org_invite_code(const api::Keys& keys, std::string_view invitation_id);

// Completes a new org_invitations row before insert: id (unless given), digest, "pending", the
// 14-day expiry, the normalised e-mail and role "member" when none is given. Returns the code.
// Throws api::ApiError 400 for an address that is not one.
std::string fill_org_invitation(boost::json::object& row, const api::Keys& keys);

// create_org(p_name, p_business_no) → the new organisation {id, name, business_no, created_at};
//   the caller becomes its owner. The name is trimmed and required.
// accept_org_invitation(p_token) → the organisation's id: the code of a pending, unexpired
//   invitation to the caller's confirmed address; joins with the invitation's role (a member
//   already keeps their role). Refusals name why, never whether a code exists for someone else.
// org_invitation_code(p_id) → the code of a pending invitation, for its organisation's owners and
//   admins only.
// move_project_to_org(p_project, p_org) → null: the project's owner moves it into an organisation
//   where they are owner or admin, or (p_org null) back to personal. Members and roles stay.
// `keys` must outlive the registry.
void register_org_procedures(rpc::Registry& registry, const api::Keys& keys);

}  // namespace veridraft::domain
