#include "api/session_check.hpp"

#include "clock/iso_time.hpp"

namespace veridraft::api {
namespace {

// Enough for every session active at once on a large instance; beyond it old answers are dropped.
constexpr std::size_t kMaxRemembered = 100'000;

}  // namespace

SessionCheck::SessionCheck(db::Database& database, std::chrono::seconds remember, std::chrono::hours lifetime)
    : database_(database), remember_(remember), lifetime_(lifetime) {}

bool SessionCheck::open(const std::string& session_id) const {
  if (session_id.empty()) return false;
  const auto now = Clock::now();
  {
    std::lock_guard lock{mutex_};
    const auto found = entries_.find(session_id);
    if (found != entries_.end() && now - found->second.checked < remember_) return found->second.open;
  }
  const auto started_after = clock::iso(std::chrono::system_clock::now() - lifetime_);
  const auto result = database_.transaction(
      [&](db::Connection& connection) {
        return connection.exec("SELECT user_id, revoked_at, created_at FROM auth_sessions WHERE id = $1",
                               {db::Param::of(session_id)});
      },
      false);
  Entry entry{false, {}, now};
  if (!result.empty()) {
    entry.user_id = result.at(0, "user_id").value_or("");
    entry.open = !result.at(0, "revoked_at") && result.at(0, "created_at").value_or("") > started_after;
  }
  std::lock_guard lock{mutex_};
  if (entries_.size() >= kMaxRemembered) prune_locked(now);
  entries_[session_id] = entry;
  return entry.open;
}

void SessionCheck::forget_user(const std::string& user_id) const {
  std::lock_guard lock{mutex_};
  std::erase_if(entries_, [&](const auto& item) { return item.second.user_id == user_id; });
}

void SessionCheck::prune_locked(Clock::time_point now) const {
  std::erase_if(entries_, [&](const auto& item) { return now - item.second.checked >= remember_; });
  if (entries_.size() >= kMaxRemembered) entries_.clear();
}

}  // namespace veridraft::api
