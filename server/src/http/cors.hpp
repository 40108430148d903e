#pragma once

#include <string>
#include <vector>

#include "http/router.hpp"

namespace veridraft::http {

// Set on a request by with_cors when its Origin is allowed (any incoming copy is removed);
// the API's responses echo it in Access-Control-Allow-Origin.
inline constexpr const char* kCorsOriginHeader = "X-Veridraft-Cors-Origin";

// Wraps an API handler with CORS for the allowed client origins: answers preflight requests
// and marks allowed requests so that their responses carry the CORS headers.
Router::Handler with_cors(Router::Handler handler, std::vector<std::string> allowed_origins);

// The same for a streaming route (uploads): its requests are marked before they are admitted.
Router::StreamingRoute with_cors(Router::StreamingRoute route, std::vector<std::string> allowed_origins);

// Adds the CORS headers for a marked request to response fields.
void add_cors_headers(const Request& request, beast_http::fields& fields);

}  // namespace veridraft::http
