/*
 * Tests request-level guards: client addressing through trusted proxies, the keyed rate limiter,
 * loopback-only mail reading, where costly filters go relative to access rules, and the SQLite
 * statement timeout. Each subject is built directly. The timeout test is the only one that writes
 * to disk, and it removes its database, WAL and shared-memory files afterwards.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <boost/asio/ip/address.hpp>

#include <filesystem>

#include "auth/rate_limiter.hpp"
#include "db/sqlite_connection.hpp"
#include "http/client_address.hpp"
#include "mail/local_mailbox.hpp"
#include "rest/sql_parts.hpp"

namespace veridraft {
namespace {

TEST(TrustedProxies, NameTheClientOnlyThroughTrustedHops) {
  // Entries may be blocks or single addresses. A malformed entry or an out-of-range prefix throws
  // invalid_argument.
  const http::TrustedProxies proxies{{"10.0.0.0/8", "::1", "192.168.1.5"}};
  struct Case {
    const char* peer;
    const char* forwarded;
    const char* client;
  };
  // The header is read from the right, passing over trusted hops. The first untrusted address is
  // the client, or the last readable one when the rest cannot be read.
  const Case cases[] = {
      {"203.0.113.7", "198.51.100.1", "203.0.113.7"},          // not a proxy: its header is ignored
      {"10.1.2.3", "198.51.100.1", "198.51.100.1"},            // a trusted proxy names its client
      {"10.1.2.3", "6.6.6.6, 198.51.100.1", "198.51.100.1"},   // what the client wrote itself is never reached
      {"10.1.2.3", "198.51.100.1, 10.9.9.9", "198.51.100.1"},  // a chain of trusted hops
      {"10.1.2.3", "", "10.1.2.3"},                            // no header: the proxy itself
      {"10.1.2.3", "garbage", "10.1.2.3"},                     // unreadable: stop at the last readable hop
      {"::1", "2001:db8::5", "2001:db8::5"},
      {"::ffff:10.0.0.1", "198.51.100.2", "198.51.100.2"},  // IPv4-mapped peers compare as IPv4
      {"192.168.1.6", "198.51.100.3", "192.168.1.6"},       // a single address, not a block
  };
  for (const auto& c : cases) {
    EXPECT_EQ(proxies.client_address(boost::asio::ip::make_address(c.peer), c.forwarded), c.client)
        << c.peer << " / " << c.forwarded;
  }
  EXPECT_THROW(http::TrustedProxies({"10.0.0.0/33"}), std::invalid_argument);
  EXPECT_THROW(http::TrustedProxies({"not-an-address"}), std::invalid_argument);
}

TEST(RateLimiter, KeepsAtMostItsKeysAndForgetsIdleOnes) {
  using Clock = auth::RateLimiter::Clock;
  // Here two records in a key exceed it, as address-9 gets hits at 9 and 10 seconds. The window is
  // 60 seconds and three keys fit.
  auth::RateLimiter limiter{2, std::chrono::seconds(60), 3};
  const auto start = Clock::now();
  for (int i = 0; i < 10; ++i) limiter.record("address-" + std::to_string(i), start + std::chrono::seconds(i));
  // Ten distinct keys leave only three, because the oldest are evicted to stay within the key
  // limit.
  EXPECT_EQ(limiter.keys(), 3u);
  // The newest keys are the ones kept.
  limiter.record("address-9", start + std::chrono::seconds(10));
  EXPECT_TRUE(limiter.exceeded("address-9", start + std::chrono::seconds(10)));
  // address-0 was evicted, so it counts as unseen and is not exceeded.
  EXPECT_FALSE(limiter.exceeded("address-0", start + std::chrono::seconds(10)));
  // Once the window has passed, a new key finds room without evicting anyone still counted.
  limiter.record("late", start + std::chrono::seconds(200));
  // At 200 seconds every earlier record is older than the 60-second window, so all of them are
  // dropped and only late remains.
  EXPECT_EQ(limiter.keys(), 1u);
}

TEST(LocalMailbox, ReadsOnlyFromLoopbackAndShowsOurMessages) {
  for (const char* host : {"127.0.0.1", "127.8.9.1", "::1", "localhost"})
    EXPECT_TRUE(mail::loopback_host(host)) << host;
  for (const char* host : {"0.0.0.0", "::", "192.168.0.10", "example.com"})
    EXPECT_FALSE(mail::loopback_host(host)) << host;
  // The encoded subject comes back as decoded text, and CRLF line ends in the body become LF.
  const auto mail = mail::read_outbox_mail(
      "From: Veridraft <no-reply@veridraft.local>\r\nTo: kim@example.com\r\n"
      "Subject: =?UTF-8?B?6rCA7J6FIO2ZleyduA==?=\r\nDate: Wed, 16 Dec 2026 10:00:00 +0000\r\n\r\nline 1\r\nline 2\r\n");
  EXPECT_EQ(mail.to, "kim@example.com");
  EXPECT_EQ(mail.subject, "가입 확인");
  EXPECT_EQ(mail.body, "line 1\nline 2\n");
}

// Filters that depend on a row's content run only inside the access rule's CASE.
TEST(GuardedWhere, RunsCostlyFiltersOnlyOnAdmittedRows) {
  const auto* table = schema::find_table("markups");
  ASSERT_NE(table, nullptr);
  rest::SqlParams params;
  const rest::Filter plain{.kind = rest::Filter::Kind::condition,
                           .column = "sheet_id",
                           .op = "eq",
                           .value = "0b7c8a9e-1111-4222-8333-944445555666"};
  const rest::Filter costly{.kind = rest::Filter::Kind::condition, .column = "payload", .op = "cs", .value = "{}"};
  // The costly cs filter on payload must appear after the rule's CASE WHEN, while the plain
  // sheet_id comparison stays outside it.
  const std::string sql = rest::guarded_where_sql(*table, {costly, plain}, db::Dialect::sqlite, "(RULE)", params);
  const auto rule_at = sql.find("CASE WHEN (RULE) THEN");
  ASSERT_NE(rule_at, std::string::npos) << sql;
  EXPECT_GT(sql.find("vd_json_contains"), rule_at) << sql;
  EXPECT_LT(sql.find("\"sheet_id\""), rule_at) << "plain comparisons stay where indexes serve them: " << sql;
  // With no costly filter, no CASE is emitted at all.
  EXPECT_EQ(rest::guarded_where_sql(*table, {plain}, db::Dialect::sqlite, "(RULE)", params).find("CASE"),
            std::string::npos);
}

TEST(StatementTimeout, StopsARunawayStatementButNotTheConnection) {
  const auto file = std::filesystem::temp_directory_path() / ("vd-timeout-" + std::to_string(::getpid()) + ".db");
  {
    // The timeout is 100 ms, and the recursive query below never ends on its own.
    auto connection = db::open_sqlite(file.string(), {}, std::chrono::milliseconds(100));
    const auto started = std::chrono::steady_clock::now();
    try {
      connection->exec("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c");
      FAIL() << "an endless statement finished";
    } catch (const db::DbError& error) {
      // The timeout is reported with SQLSTATE 57014, the code PostgreSQL uses for a cancelled
      // statement.
      EXPECT_EQ(error.code(), "57014");
    }
    // Five seconds is a loose bound, far above the 100 ms limit, to show the statement really
    // stopped.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    // The same connection still runs statements after the timeout.
    EXPECT_EQ(connection->exec("SELECT 1").rows.at(0).at(0), "1");
  }
  // The files are removed after the block, once the connection has been closed.
  std::filesystem::remove(file);
  std::filesystem::remove(file.string() + "-wal");
  std::filesystem::remove(file.string() + "-shm");
}

}  // namespace
}  // namespace veridraft
