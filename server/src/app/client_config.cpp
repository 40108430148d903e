#include "app/client_config.hpp"

#include <boost/json.hpp>

#include "http/cors.hpp"

namespace veridraft::app {

http::Router::Handler client_config_route(std::string backend_url, std::string publishable_key,
                                          std::string local_mailbox) {
  boost::json::object config{{"backendUrl", backend_url}, {"publishableKey", publishable_key}};
  if (!local_mailbox.empty()) config["localMailbox"] = local_mailbox;
  const std::string body = boost::json::serialize(config);
  return [body](http::Request&& request) -> http::Response {
    http::beast_http::response<http::beast_http::string_body> response{http::Status::ok, request.version()};
    response.set(http::Field::content_type, "application/json; charset=utf-8");
    response.set(http::Field::cache_control, "no-cache");
    http::add_cors_headers(request, response.base());
    response.keep_alive(request.keep_alive());
    if (request.method() != http::Verb::head) response.body() = body;
    response.prepare_payload();
    return response;
  };
}

}  // namespace veridraft::app
