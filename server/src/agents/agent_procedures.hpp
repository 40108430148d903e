#pragma once

#include "rpc/registry.hpp"

namespace veridraft::agents {

// The procedures that issue and revoke API tokens, make organisation Agents and read the ledger.
// All are for signed-in users acting on their own Agents and tokens:
// - create_api_token(p_name, p_agent_id, p_scopes, p_ttl_hours) → {id, name, scopes, expires_at,
//   agent_id, token}: the one time the token is shown; only its digest is kept. The name is
//   trimmed, 1–100 characters; scopes are known ones, at least one; the lifetime 720 or 2160 hours.
// - revoke_api_token(p_id) → true when an active token of the caller's was revoked, else false.
// - create_organization_agent(p_name, p_ip_allowlist, p_rate_limit_per_minute, p_expires_at) → the
//   new Agent's id: addresses or CIDR blocks (trimmed, de-duplicated, at least one), 1–600 calls a
//   minute, an expiry in the future.
// - list_agent_activity(p_limit) → the caller's ledger, newest first, at most p_limit (1–500) rows.
void register_agent_procedures(rpc::Registry& registry);

}  // namespace veridraft::agents
