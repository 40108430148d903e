#pragma once

#include "api/service_context.hpp"
#include "http/router.hpp"

namespace veridraft::agents {

inline constexpr const char* kOutboxDispatchPath = "/functions/v1/outbox-dispatch";

// The server function "outbox-dispatch": with "x-veridraft-operation: create-subscription" it
// makes an event subscription for the signed-in caller (see create_subscription) and answers
// {subscription_id, secret}. Other operations answer 400.
http::Router::Handler subscription_route(const api::ServiceContext& context, bool allow_plain_http);

}  // namespace veridraft::agents
