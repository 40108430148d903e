#pragma once

#include "api/caller.hpp"
#include "api/service_context.hpp"
#include "http/types.hpp"

namespace veridraft::functions {

// "send-invite-email" {invitationId}: mails the invite link of a pending invitation to its
// address. Only the project's owner may send it. Throws api::ApiError: 400 for a missing id,
// 403 for other callers, 404 for an unknown invitation, 409 when it is no longer pending,
// 502 when the mail could not be sent.
http::Response send_invite_email(const api::ServiceContext& context, const http::Request& request,
                                 const api::Caller& caller);

}  // namespace veridraft::functions
