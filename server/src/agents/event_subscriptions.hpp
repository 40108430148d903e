#pragma once

#include <boost/json/object.hpp>

#include "api/caller.hpp"
#include "db/connection.hpp"
#include "rpc/registry.hpp"

// Event subscriptions: an organisation Agent's HTTPS address that receives a project's events,
// each delivery signed with the subscription's secret (agents/webhook_signature.hpp).
namespace veridraft::agents {

// Makes a subscription from {project_id, agent_id, credential_id, url, verb_filters, expires_at}
// for the caller: the Agent must be the caller's active organisation Agent, the credential a
// token of that Agent that is neither revoked nor expired, the project granted to the Agent and
// visible to the caller, the URL https:// (see acceptable_webhook_url), the expiry in the future.
// Answers {subscription_id, secret}; the secret is shown this once. Throws api::ApiError with the
// user's message, db::DbError.
boost::json::object create_subscription(db::Connection& connection, const api::Caller& caller, const api::Keys& keys,
                                        const boost::json::object& body, bool allow_plain_http);

// list_event_subscriptions(p_project_id) → the caller's subscriptions (of one project, or all when
// null): {subscription_id, project_id, agent_id, url, status, verb_filters, expires_at}.
// set_event_subscription_status(p_subscription_id, p_status) → null: "active" or "disabled", or
// "revoked", which is final.
void register_subscription_procedures(rpc::Registry& registry);

}  // namespace veridraft::agents
