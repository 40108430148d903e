#include "auth/rate_limiter.hpp"

namespace veridraft::auth {

void RateLimiter::prune(std::deque<Clock::time_point>& events, Clock::time_point now) {
  while (!events.empty() && now - events.front() >= window_) events.pop_front();
}

bool RateLimiter::exceeded(const std::string& key, Clock::time_point now) {
  std::lock_guard lock{mutex_};
  auto found = events_.find(key);
  if (found == events_.end()) return false;
  prune(found->second, now);
  if (found->second.empty()) {
    events_.erase(found);
    return false;
  }
  return found->second.size() >= max_;
}

void RateLimiter::record(const std::string& key, Clock::time_point now) {
  std::lock_guard lock{mutex_};
  auto& events = events_[key];
  prune(events, now);
  events.push_back(now);
}

bool RateLimiter::take(const std::string& key, Clock::time_point now) {
  std::lock_guard lock{mutex_};
  auto& events = events_[key];
  prune(events, now);
  if (events.size() >= max_) return false;
  events.push_back(now);
  return true;
}

void RateLimiter::clear(const std::string& key) {
  std::lock_guard lock{mutex_};
  events_.erase(key);
}

}  // namespace veridraft::auth
