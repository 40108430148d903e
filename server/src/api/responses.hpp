#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/api_error.hpp"
#include "http/types.hpp"

namespace veridraft::api {

using Headers = std::vector<std::pair<std::string, std::string>>;

// A JSON (or other text) answer for the request, keeping its HTTP version and keep-alive.
http::Response text_response(const http::Request& request, http::Status status, std::string body,
                             std::string_view content_type = "application/json; charset=utf-8",
                             const Headers& headers = {});
http::Response empty_response(const http::Request& request, http::Status status, const Headers& headers = {});
// {code, message, details, hint}, the REST and functions error shape.
http::Response error_response(const http::Request& request, const ApiError& error);
// {code: status, error_code, msg, message}, the auth error shape.
http::Response auth_error_response(const http::Request& request, const ApiError& error);

}  // namespace veridraft::api
