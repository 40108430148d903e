#include "api/service_context.hpp"

#include <spdlog/spdlog.h>

#include "api/api_error.hpp"

namespace veridraft::api {

void ServiceContext::notify(const std::vector<RowChange>& changes) const {
  for (const auto& change : changes) {
    for (auto* listener : listeners) {
      try {
        listener->on_change(change);
      } catch (const std::exception& error) {
        spdlog::warn("[changes] listener failed for {}: {}", change.table, error.what());
      }
    }
  }
}

Caller identify(const http::Request& request, const ServiceContext& context) {
  Caller caller = identify(request, context.keys);
  if (caller.signed_in() && context.sessions && !context.sessions->open(caller.session_id)) {
    throw ApiError(http::Status::unauthorized, "session_not_found",
                   "This session has ended (signed out or expired): sign in again");
  }
  return caller;
}

std::string origin_of(std::string_view url) {
  std::size_t scheme_end = 0;
  if (url.starts_with("http://")) {
    scheme_end = 7;
  } else if (url.starts_with("https://")) {
    scheme_end = 8;
  } else {
    return {};
  }
  const auto end = url.find_first_of("/?#", scheme_end);
  const auto origin = url.substr(0, end);
  // Credentials in the authority ("http://a@b") make the origin ambiguous.
  if (origin.size() == scheme_end || origin.find('@') != std::string_view::npos ||
      origin.find('\\') != std::string_view::npos) {
    return {};
  }
  return std::string{origin};
}

bool ServiceContext::origin_allowed(std::string_view url) const {
  const std::string origin = origin_of(url);
  if (origin.empty()) return false;
  if (origin == origin_of(public_url)) return true;
  for (const auto& allowed : allowed_origins) {
    if (origin == origin_of(allowed)) return true;
  }
  return false;
}

}  // namespace veridraft::api
