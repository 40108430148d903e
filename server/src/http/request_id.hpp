#pragma once

#include <string>
#include <string_view>

namespace veridraft::http {

// A fresh id for one request: sent back as X-Request-Id and written on every log line made while
// the request is handled, so a user's diagnostics entry leads to the server's lines.
std::string new_request_id();

// The id of the request the calling thread is handling; empty outside a request (background work).
std::string_view current_request_id();

// Marks the calling thread as handling a request for its lifetime. Handlers run synchronously on
// the thread that reads the request, so a thread-local id is exact.
class RequestIdScope {
 public:
  explicit RequestIdScope(std::string id);
  RequestIdScope(const RequestIdScope&) = delete;
  RequestIdScope& operator=(const RequestIdScope&) = delete;
  ~RequestIdScope();

 private:
  std::string previous_;
};

}  // namespace veridraft::http
