/*
 * Adds CORS to routes. Each request first loses any incoming origin marker header, then gets the
 * marker set to its Origin if that Origin is in the allowed list. add_cors_headers reads only the
 * marker, so a response carries CORS headers only when this code set it. Preflight OPTIONS
 * requests to a wrapped handler are answered here and never reach that handler.
 */
#include "http/cors.hpp"

#include <algorithm>

namespace veridraft::http {
namespace {

constexpr const char* kExposed = "Content-Range, Content-Location, Location, X-Supabase-Api-Version";

// Marks the request when its Origin is allowed; tells whether it is.
bool mark_origin(Request& request, const std::vector<std::string>& origins) {
  // Matching is exact string equality, so case and a trailing slash matter. An empty Origin is
  // never allowed.
  request.erase(kCorsOriginHeader);
  const std::string origin{request[Field::origin]};
  const bool allowed = !origin.empty() && std::find(origins.begin(), origins.end(), origin) != origins.end();
  if (allowed) request.set(kCorsOriginHeader, origin);
  return allowed;
}

}  // namespace

Router::StreamingRoute with_cors(Router::StreamingRoute route, std::vector<std::string> allowed_origins) {
  route.admit = [admit = std::move(route.admit), origins = std::move(allowed_origins)](Request& request) {
    // The result is unused here: a request from an unallowed origin still goes through the route's
    // own admit, only without the marker.
    mark_origin(request, origins);
    return admit(request);
  };
  return route;
}

Router::Handler with_cors(Router::Handler handler, std::vector<std::string> allowed_origins) {
  return [handler = std::move(handler), origins = std::move(allowed_origins)](Request&& request) -> Response {
    const bool allowed = mark_origin(request, origins);
    if (request.method() == Verb::options) {
      // An unallowed origin gets 403 with no CORS headers; an allowed one gets 204.
      beast_http::response<beast_http::empty_body> response{allowed ? Status::no_content : Status::forbidden,
                                                            request.version()};
      if (allowed) {
        add_cors_headers(request, response.base());
        response.set(Field::access_control_allow_methods, "GET, HEAD, POST, PUT, PATCH, DELETE, OPTIONS");
        const std::string requested{request[Field::access_control_request_headers]};
        // The requested headers are echoed back as given. Without that request header, a fixed
        // default list is sent.
        response.set(Field::access_control_allow_headers,
                     requested.empty() ? std::string{"authorization, apikey, content-type, prefer, range, "
                                                     "accept-profile, content-profile, x-client-info"}
                                       : requested);
        // Lets the browser reuse this preflight answer for 600 seconds.
        response.set(Field::access_control_max_age, "600");
      }
      response.keep_alive(request.keep_alive());
      response.prepare_payload();
      return response;
    }
    return handler(std::move(request));
  };
}

void add_cors_headers(const Request& request, beast_http::fields& fields) {
  const auto origin = request[kCorsOriginHeader];
  if (origin.empty()) return;
  fields.set(Field::access_control_allow_origin, origin);
  fields.set(Field::access_control_allow_credentials, "true");
  fields.set(Field::access_control_expose_headers, kExposed);
  fields.set(Field::vary, "Origin");
}

}  // namespace veridraft::http
