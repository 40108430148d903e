/*
 * Reads a request body as JSON and pulls text members out of an object.
 */
#include "api/json_body.hpp"

#include <boost/json.hpp>

#include "api/api_error.hpp"

namespace veridraft::api {

boost::json::value parse_json_body(const http::Request& request) {
  const auto& body = request.body();
  // A body of only whitespace gives an empty object instead of a parse error.
  if (body.find_first_not_of(" \t\r\n") == std::string::npos) return boost::json::object{};
  boost::system::error_code error;
  auto value = boost::json::parse(body, error);
  // The parser's own message goes into details.
  if (error) throw ApiError(http::Status::bad_request, "PGRST102", "Empty or invalid json", error.message());
  return value;
}

std::string text_member(const boost::json::value& body, std::string_view name) {
  if (!body.is_object()) return {};
  const auto* value = body.as_object().if_contains(name);
  // An absent member and empty text look the same to the caller.
  return value && value->is_string() ? std::string{value->as_string()} : std::string{};
}

}  // namespace veridraft::api
