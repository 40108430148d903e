#pragma once

#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace veridraft::auth {

// Counts events per key in a sliding window. Thread-safe.
class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  RateLimiter(std::size_t max_events, std::chrono::seconds window) : max_(max_events), window_(window) {}

  // True when the key has reached its limit within the window.
  bool exceeded(const std::string& key, Clock::time_point now = Clock::now());
  void record(const std::string& key, Clock::time_point now = Clock::now());
  // Records and tells whether the event is still within the limit.
  bool take(const std::string& key, Clock::time_point now = Clock::now());
  void clear(const std::string& key);

 private:
  void prune(std::deque<Clock::time_point>& events, Clock::time_point now);
  std::size_t max_;
  std::chrono::seconds window_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::deque<Clock::time_point>> events_;
};

}  // namespace veridraft::auth
