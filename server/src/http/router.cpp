/*
 * Dispatches requests by path prefix. Ordinary routes are kept sorted longest-first; upgrade and
 * streaming routes are checked in registration order; a fallback takes everything else. handle
 * turns a missing handler into 404 and an escaping exception into a logged 500, and json_error
 * builds the shared error body.
 */
#include "http/router.hpp"

#include <spdlog/spdlog.h>
#include <boost/json.hpp>

#include <algorithm>

namespace veridraft::http {
namespace {

bool prefix_matches(std::string_view path, std::string_view prefix) {
  if (!path.starts_with(prefix)) return false;
  // "/rest/v1" claims "/rest/v1" and "/rest/v1/...", not "/rest/v10".
  return path.size() == prefix.size() || prefix.ends_with('/') || path[prefix.size()] == '/';
}

}  // namespace

// Cuts at the first '?', so "/a?b?c" gives "/a". A target without a query is returned whole.
std::string_view target_path(std::string_view target) { return target.substr(0, target.find('?')); }

void Router::add(std::string prefix, Handler handler) {
  // stable_sort keeps registration order among prefixes of equal length, so of two identical
  // prefixes the one added first wins.
  routes_.push_back({std::move(prefix), std::move(handler)});
  // Longest prefix first, so the most specific route wins.
  std::stable_sort(routes_.begin(), routes_.end(),
                   [](const Route& a, const Route& b) { return a.prefix.size() > b.prefix.size(); });
}

void Router::add_upgrade(std::string prefix, UpgradeHandler handler) {
  // Upgrade routes are not sorted, and neither are streaming routes: the first matching prefix
  // registered wins, so a shorter prefix added earlier shadows a longer one.
  upgrades_.push_back({std::move(prefix), std::move(handler)});
}

void Router::add_streaming(StreamingRoute route) { streaming_.push_back(std::move(route)); }

void Router::set_fallback(Handler handler) { fallback_ = std::move(handler); }

const Router::StreamingRoute* Router::streaming_for(const Request& header) const {
  const auto path = target_path(header.target());
  for (const auto& route : streaming_) {
    // A matching route whose takes declines is skipped and later streaming routes are tried. With
    // none left, the caller uses the ordinary routes.
    if (prefix_matches(path, route.prefix) && route.takes(header)) return &route;
  }
  return nullptr;
}

const Router::UpgradeHandler* Router::upgrade_for(std::string_view path) const {
  for (const auto& route : upgrades_) {
    if (prefix_matches(path, route.prefix)) return &route.handler;
  }
  return nullptr;
}

std::string_view Router::route_label(std::string_view path) const {
  for (const auto& route : routes_) {
    if (prefix_matches(path, route.prefix)) return route.prefix;
  }
  return "static";
}

Response Router::handle(Request&& request) const {
  const std::string path{target_path(request.target())};
  const Handler* handler = &fallback_;
  for (const auto& route : routes_) {
    if (prefix_matches(path, route.prefix)) {
      handler = &route.handler;
      break;
    }
  }
  // This happens only when no route matches and no fallback was set.
  if (!*handler) return json_error(request, Status::not_found, "404", "Not found");
  // Version and keep-alive are saved before the request is moved into the handler, because the 500
  // answer below needs them.
  const unsigned version = request.version();
  const bool keep_alive = request.keep_alive();
  try {
    return (*handler)(std::move(request));
  } catch (const std::exception& error) {
    spdlog::error("[http] handler for {} failed: {}", path, error.what());
  }
  // A fresh shell request carries the saved version and keep-alive into json_error.
  Request shell{Verb::get, path, version};
  shell.keep_alive(keep_alive);
  return json_error(shell, Status::internal_server_error, "500", "Internal server error");
}

Response json_error(const Request& request, Status status, std::string_view code, std::string_view message) {
  beast_http::response<beast_http::string_body> response{status, request.version()};
  response.set(Field::content_type, "application/json; charset=utf-8");
  response.keep_alive(request.keep_alive());
  response.body() = boost::json::serialize(
      boost::json::object{{"code", code}, {"message", message}, {"details", nullptr}, {"hint", nullptr}});
  response.prepare_payload();
  return response;
}

}  // namespace veridraft::http
