#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace veridraft::ai {

// The operator's model provider and the proxy's limits. An empty URL means no provider: the
// model routes answer 503 and only the built-in drawing analyser answers /api/ax/analyze.
struct AiSettings {
  std::string url;    // OpenAI-compatible chat-completions endpoint
  std::string key;    // sent as a bearer token; never logged
  std::string model;  // the model name asked for
  std::chrono::seconds timeout{60};
  std::size_t max_request_bytes = 16 * 1024 * 1024;
  unsigned requests_per_minute = 20;  // per user
  unsigned max_calls_in_flight = 2;   // model calls hold an I/O thread; the rest wait for none
  bool configured() const { return !url.empty(); }
};

}  // namespace veridraft::ai
