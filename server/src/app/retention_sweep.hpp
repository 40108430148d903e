#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>

#include "auth/accounts.hpp"
#include "db/database.hpp"

namespace veridraft::app {

// How long client error reports are kept.
inline constexpr std::chrono::hours kErrorReportAge{30 * 24};
// How long a notification is kept once its recipient has read it; unread ones stay until read.
inline constexpr std::chrono::hours kReadNotificationAge{90 * 24};

// Deletes records that no longer decide anything, so no table grows without bound: spent and
// expired link tokens (OAuth states among them), ended sessions with their spent refresh tokens,
// old error reports and notifications read long ago. Returns the rows removed. Throws db::DbError.
std::size_t purge_expired_records(db::Database& database, const auth::SessionPolicy& sessions);

// Runs the purge at start and then every `period` on the executor; failures are logged ("retention").
class RetentionSweeper {
 public:
  RetentionSweeper(db::Database& database, auth::SessionPolicy sessions, boost::asio::any_io_executor executor,
                   std::chrono::seconds period = std::chrono::minutes(10));
  void start();
  void stop();

 private:
  void schedule();
  db::Database& database_;
  auth::SessionPolicy sessions_;
  boost::asio::steady_timer timer_;
  std::chrono::seconds period_;
};

}  // namespace veridraft::app
