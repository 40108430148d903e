#pragma once

#include <boost/json/value.hpp>

#include "http/types.hpp"

namespace veridraft::api {

// The request body as JSON. Throws ApiError 400 (PGRST102) when it is not valid JSON; an empty
// body gives an empty object.
boost::json::value parse_json_body(const http::Request& request);

// Text of a member, or empty when absent or not text.
std::string text_member(const boost::json::value& body, std::string_view name);

}  // namespace veridraft::api
