#include "api/responses.hpp"

#include <boost/json.hpp>

#include "http/cors.hpp"

namespace veridraft::api {

http::Response text_response(const http::Request& request, http::Status status, std::string body,
                             std::string_view content_type, const Headers& headers) {
  http::beast_http::response<http::beast_http::string_body> response{status, request.version()};
  response.set(http::Field::content_type, content_type);
  response.set(http::Field::cache_control, "no-store");
  for (const auto& [name, value] : headers) response.set(name, value);
  http::add_cors_headers(request, response.base());
  response.keep_alive(request.keep_alive());
  // HEAD answers carry the headers (and length) of the GET, no body.
  if (request.method() == http::Verb::head) {
    response.content_length(body.size());
  } else {
    response.body() = std::move(body);
    response.prepare_payload();
  }
  return response;
}

http::Response empty_response(const http::Request& request, http::Status status, const Headers& headers) {
  http::beast_http::response<http::beast_http::empty_body> response{status, request.version()};
  for (const auto& [name, value] : headers) response.set(name, value);
  http::add_cors_headers(request, response.base());
  response.keep_alive(request.keep_alive());
  response.prepare_payload();
  return response;
}

namespace {
boost::json::value or_null(const std::string& text) {
  return text.empty() ? boost::json::value(nullptr) : boost::json::value(text);
}
}  // namespace

http::Response error_response(const http::Request& request, const ApiError& error) {
  const boost::json::object body{{"code", error.code()},
                                 {"message", error.what()},
                                 {"details", or_null(error.details())},
                                 {"hint", or_null(error.hint())}};
  return text_response(request, error.status(), boost::json::serialize(body));
}

http::Response auth_error_response(const http::Request& request, const ApiError& error) {
  const boost::json::object body{{"code", static_cast<int>(error.status())},
                                 {"error_code", error.code()},
                                 {"msg", error.what()},
                                 {"message", error.what()}};
  return text_response(request, error.status(), boost::json::serialize(body));
}

}  // namespace veridraft::api
