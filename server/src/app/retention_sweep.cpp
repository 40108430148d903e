#include "app/retention_sweep.hpp"

#include <spdlog/spdlog.h>

#include "clock/iso_time.hpp"

namespace veridraft::app {

std::size_t purge_expired_records(db::Database& database, const auth::SessionPolicy& sessions) {
  return database.transaction([&](db::Connection& connection) {
    std::size_t removed = auth::purge_ended_auth_records(connection, sessions);
    const auto now = std::chrono::system_clock::now();
    const auto reports = connection.exec("DELETE FROM error_events WHERE created_at < $1",
                                         {db::Param::of(clock::iso(now - kErrorReportAge))});
    const auto notifications = connection.exec("DELETE FROM notifications WHERE read_at IS NOT NULL AND read_at < $1",
                                               {db::Param::of(clock::iso(now - kReadNotificationAge))});
    return removed + static_cast<std::size_t>(reports.affected) + static_cast<std::size_t>(notifications.affected);
  });
}

RetentionSweeper::RetentionSweeper(db::Database& database, auth::SessionPolicy sessions,
                                   boost::asio::any_io_executor executor, std::chrono::seconds period)
    : database_(database), sessions_(sessions), timer_(std::move(executor)), period_(period) {}

void RetentionSweeper::start() {
  timer_.expires_after(std::chrono::seconds(0));
  schedule();
}

void RetentionSweeper::stop() { timer_.cancel(); }

void RetentionSweeper::schedule() {
  timer_.async_wait([this](const boost::system::error_code& error) {
    if (error) return;
    try {
      if (const auto removed = purge_expired_records(database_, sessions_)) {
        spdlog::info("[retention] removed {} expired records", removed);
      }
    } catch (const std::exception& failure) {
      spdlog::warn("[retention] purge failed: {}", failure.what());
    }
    timer_.expires_after(period_);
    schedule();
  });
}

}  // namespace veridraft::app
