/*
 * Keeps, per key, a deque of event times in arrival order. Every call first prunes times older
 * than the window from the front, so the deque's length is the count within the window. exceeded
 * only reads, record only adds, and take checks and adds under one lock. All members share one
 * mutex.
 */
#include "auth/rate_limiter.hpp"

#include <algorithm>

namespace veridraft::auth {

void RateLimiter::prune(std::deque<Clock::time_point>& events, Clock::time_point now) {
  while (!events.empty() && now - events.front() >= window_) events.pop_front();
}

std::deque<RateLimiter::Clock::time_point>& RateLimiter::events_of(const std::string& key, Clock::time_point now) {
  // Only a new key arriving on a full map triggers eviction. Keys with no events left in the
  // window are dropped first; if the map is still full, the key whose newest event is oldest goes.
  // Every deque left after pruning is non-empty, so back() is valid.
  if (events_.size() >= max_keys_ && !events_.contains(key)) {
    for (auto it = events_.begin(); it != events_.end();) {
      prune(it->second, now);
      it = it->second.empty() ? events_.erase(it) : std::next(it);
    }
    if (events_.size() >= max_keys_) {
      const auto idlest = std::min_element(events_.begin(), events_.end(), [](const auto& a, const auto& b) {
        return a.second.back() < b.second.back();
      });
      events_.erase(idlest);
    }
  }
  return events_[key];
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
  auto& events = events_of(key, now);
  prune(events, now);
  events.push_back(now);
}

bool RateLimiter::take(const std::string& key, Clock::time_point now) {
  std::lock_guard lock{mutex_};
  auto& events = events_of(key, now);
  prune(events, now);
  if (events.size() >= max_) return false;
  events.push_back(now);
  return true;
}

void RateLimiter::clear(const std::string& key) {
  std::lock_guard lock{mutex_};
  events_.erase(key);
}

std::size_t RateLimiter::keys() const {
  std::lock_guard lock{mutex_};
  return events_.size();
}

}  // namespace veridraft::auth
