#pragma once

#include <sys/socket.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace veridraft::auth {

struct OutgoingResponse {
  long status = 0;
  std::string body;
};

// The provider did not answer within the call's time-out.
class OutgoingTimeout : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Blocking HTTPS calls to providers (libcurl, 15 s time-out). Throw std::runtime_error when the
// provider cannot be reached. Thread-safe.
OutgoingResponse post_form(const std::string& url, const std::vector<std::pair<std::string, std::string>>& fields);
OutgoingResponse get_with_bearer(const std::string& url, const std::string& bearer);
// A plain GET (public services keyed in the query, e.g. the weather service).
OutgoingResponse get_plain(const std::string& url);
// A POST of a JSON body with extra headers ("Name", "value"; an Accept given here replaces the
// default "application/json") and its own time-out; throws OutgoingTimeout when the time-out passes
// first. With `allow_peer`, every address the call would connect to is asked first (after name
// resolution, so a name cannot be re-pointed between a check and the call), no proxy is used, and a
// refused address fails the call like an unreachable one.
OutgoingResponse post_json(const std::string& url, const std::string& body,
                           const std::vector<std::pair<std::string, std::string>>& headers,
                           std::chrono::milliseconds timeout,
                           const std::function<bool(const sockaddr&)>& allow_peer = {});

}  // namespace veridraft::auth
