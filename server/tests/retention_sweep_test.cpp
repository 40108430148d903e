#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <chrono>
#include <optional>
#include <string>

#include "app/retention_sweep.hpp"
#include "clock/iso_time.hpp"
#include "temp_database.hpp"

namespace veridraft::app {
namespace {

using std::chrono::hours;

TEST(RetentionSweep, DropsNotificationsReadLongAgoAndKeepsUnreadOnes) {
  test::TempDatabase temp;
  auto& database = *temp.database;
  const auto now = std::chrono::system_clock::now();
  struct Case {
    const char* id;
    hours created_ago;
    std::optional<hours> read_ago;
    bool kept;
  };
  const Case cases[] = {
      {"read-long-ago", hours(200 * 24), hours(91 * 24), false},
      {"read-recently", hours(200 * 24), hours(89 * 24), true},
      // Unread, however old: its recipient has not seen it yet.
      {"unread-old", hours(400 * 24), std::nullopt, true},
  };
  database.transaction([&](db::Connection& connection) {
    const auto user = auth::create_user(connection, "retention@example.com", "hash", {}, true);
    for (const auto& c : cases) {
      connection.exec(
          "INSERT INTO notifications (id, user_id, kind, created_at, read_at) VALUES ($1, $2, 'mention', $3, $4)",
          {db::Param::of(c.id), db::Param::of(user.id), db::Param::of(clock::iso(now - c.created_ago)),
           c.read_ago ? db::Param::of(clock::iso(now - *c.read_ago)) : db::Param::null()});
    }
  });

  EXPECT_EQ(purge_expired_records(database, {}), 1u);
  for (const auto& c : cases) {
    const bool found = database.transaction(
        [&](db::Connection& connection) {
          return !connection.exec("SELECT 1 FROM notifications WHERE id = $1", {db::Param::of(c.id)}).empty();
        },
        false);
    EXPECT_EQ(found, c.kept) << c.id;
  }
  EXPECT_EQ(purge_expired_records(database, {}), 0u);
}

}  // namespace
}  // namespace veridraft::app
