#pragma once

#include <chrono>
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
// A JSON POST with extra headers ("Name: value" pairs, e.g. an Authorization of a model provider)
// and its own time-out; throws OutgoingTimeout when the time-out passes first.
OutgoingResponse post_json(const std::string& url, const std::string& body,
                           const std::vector<std::pair<std::string, std::string>>& headers,
                           std::chrono::milliseconds timeout);

}  // namespace veridraft::auth
