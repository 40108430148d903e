#pragma once

#include "api/api_error.hpp"
#include "api/service_context.hpp"
#include "http/router.hpp"
#include "rpc/registry.hpp"

namespace veridraft::rest {

// The handler for /rest/v1/<table> (select, insert, upsert, update, delete) and
// /rest/v1/rpc/<name> (procedures). Every statement runs with the caller's access rules.
http::Router::Handler rest_routes(const api::ServiceContext& context, const rpc::Registry& procedures);

// Maps a database refusal to the protocol's error (constraint codes kept, internals hidden).
api::ApiError db_error_to_api(const db::DbError& error, const api::Caller& caller);

}  // namespace veridraft::rest
