#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

#include "db/database.hpp"

namespace veridraft::api {

// Whether the session an access token names is still open: not signed out or revoked, and not past
// its lifetime. Asked of auth_sessions and remembered for `remember`, so a signed-out session's
// access tokens stop working within that time without one query per request. Thread-safe.
class SessionCheck {
 public:
  using Clock = std::chrono::steady_clock;
  SessionCheck(db::Database& database, std::chrono::seconds remember, std::chrono::hours lifetime);

  // True while the session is open. Throws db::DbError when the database cannot answer.
  bool open(const std::string& session_id) const;
  // Drops what is remembered of the user's sessions (after they end on this instance).
  void forget_user(const std::string& user_id) const;

 private:
  struct Entry {
    bool open = false;
    std::string user_id;
    Clock::time_point checked;
  };
  void prune_locked(Clock::time_point now) const;

  db::Database& database_;
  std::chrono::seconds remember_;
  std::chrono::hours lifetime_;
  mutable std::mutex mutex_;
  mutable std::unordered_map<std::string, Entry> entries_;
};

}  // namespace veridraft::api
