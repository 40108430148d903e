#pragma once

#include "api/api_error.hpp"
#include "api/service_context.hpp"
#include "http/router.hpp"
#include "rpc/registry.hpp"

namespace veridraft::rest {

// What one REST request may ask of the server. Each refusal is the protocol's error with a message
// naming the limit.
struct QueryLimits {
  std::size_t max_query_bytes = 48 * 1024;  // 414
  unsigned max_filter_depth = 8;            // or=/and= nesting, 400 PGRST100
  unsigned max_filter_conditions = 200;     // 400 PGRST100
  unsigned max_select_columns = 64;         // 400 PGRST100
  std::int64_t rows_default = 1000;         // rows answered when a read names no limit
  std::int64_t rows_max = 1000;             // most rows one read answers (the answer's range says so)
};

// The handler for /rest/v1/<table> (select, insert, upsert, update, delete) and
// /rest/v1/rpc/<name> (procedures). Every statement runs with the caller's access rules.
http::Router::Handler rest_routes(const api::ServiceContext& context, const rpc::Registry& procedures,
                                  QueryLimits limits = {});

// Maps a database refusal to the protocol's error (constraint codes kept, internals hidden).
api::ApiError db_error_to_api(const db::DbError& error, const api::Caller& caller);

}  // namespace veridraft::rest
