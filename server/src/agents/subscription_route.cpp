/*
 * Builds the HTTP handler for the outbox-dispatch function path, whose only supported operation
 * creates an event subscription. The handler identifies the caller, then requires POST, the
 * create-subscription operation header and a JSON object body. It runs create_subscription inside
 * one database transaction and serialises the answer as the response. ApiError and DbError are
 * turned into error responses, and the returned lambda keeps a reference to context, which must
 * outlive it.
 */
#include "agents/subscription_route.hpp"

#include <boost/json.hpp>

#include "agents/event_subscriptions.hpp"
#include "api/api_error.hpp"
#include "api/json_body.hpp"
#include "api/responses.hpp"
#include "rest/rest_routes.hpp"

namespace veridraft::agents {

http::Router::Handler subscription_route(const api::ServiceContext& context, bool allow_plain_http) {
  return [&context, allow_plain_http](http::Request&& request) -> http::Response {
    // Declared outside the try so the DbError branch can pass the identified caller to
    // db_error_to_api.
    api::Caller caller;
    try {
      caller = api::identify(request, context);
      if (request.method() != http::Verb::post) {
        throw api::ApiError(http::Status::method_not_allowed, "METHOD_NOT_ALLOWED", "Functions are called with POST");
      }
      if (request["x-veridraft-operation"] != "create-subscription") {
        throw api::ApiError(http::Status::bad_request, "P0001", "알 수 없는 작업입니다.");
      }
      const auto body = api::parse_json_body(request);
      if (!body.is_object()) throw api::ApiError(http::Status::bad_request, "P0001", "요청 본문이 올바르지 않습니다.");
      // The subscription's checks and its insert run together in one database transaction.
      const auto answer = context.database.transaction([&](db::Connection& connection) {
        return create_subscription(connection, caller, context.keys, body.as_object(), allow_plain_http);
      });
      return api::text_response(request, http::Status::ok, boost::json::serialize(answer));
    } catch (const api::ApiError& error) {
      return api::error_response(request, error);
    } catch (const db::DbError& error) {
      return api::error_response(request, rest::db_error_to_api(error, caller));
    }
  };
}

}  // namespace veridraft::agents
