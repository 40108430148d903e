#pragma once

#include "api/service_context.hpp"
#include "http/router.hpp"

namespace veridraft::functions {

// The handler for /functions/v1/<name>: "error-ingest" (anonymous allowed, size- and
// rate-capped, link tokens removed before storing) and "send-welcome-email" (once per user).
http::Router::Handler function_routes(const api::ServiceContext& context);

}  // namespace veridraft::functions
