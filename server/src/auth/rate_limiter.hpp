#pragma once

#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace veridraft::auth {

// Counts events per key in a sliding window. Keys whose events have all left the window are
// dropped, and at most `max_keys` keys are kept (when full, the key idle longest goes), so many
// addresses or accounts cannot grow it without bound. Thread-safe.
class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  RateLimiter(std::size_t max_events, std::chrono::seconds window, std::size_t max_keys = 100'000)
      : max_(max_events), window_(window), max_keys_(max_keys) {}

  // True when the key has reached its limit within the window.
  bool exceeded(const std::string& key, Clock::time_point now = Clock::now());
  void record(const std::string& key, Clock::time_point now = Clock::now());
  // Records and tells whether the event is still within the limit.
  bool take(const std::string& key, Clock::time_point now = Clock::now());
  void clear(const std::string& key);
  std::size_t keys() const;

 private:
  void prune(std::deque<Clock::time_point>& events, Clock::time_point now);
  // The key's events, making room for a new key first when the map is full.
  std::deque<Clock::time_point>& events_of(const std::string& key, Clock::time_point now);
  std::size_t max_;
  std::chrono::seconds window_;
  std::size_t max_keys_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::deque<Clock::time_point>> events_;
};

}  // namespace veridraft::auth
