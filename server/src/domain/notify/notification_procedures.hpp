#pragma once

#include "rpc/registry.hpp"

namespace veridraft::domain {

// mark_notifications_read(p_ids) → how many of the caller's unread rows among the ids it marked;
// other users' ids change nothing. record_notification_acknowledgement(p_plan_recipient_id,
// p_kind "viewed" | "acknowledged", p_idempotency_key, p_note?) → the acknowledgement's id; the
// caller must hold a notification of that plan recipient; a repeated key answers the first id.
void register_notification_procedures(rpc::Registry& registry);

}  // namespace veridraft::domain
