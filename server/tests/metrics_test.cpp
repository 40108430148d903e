#include <gtest/gtest.h>

#include <string>

#include "http/client_address.hpp"
#include "ops/metrics.hpp"

namespace veridraft {
namespace {

using std::chrono::microseconds;

bool has_line(const std::string& text, const std::string& line) {
  return text.find("\n" + line + "\n") != std::string::npos;
}

TEST(Metrics, CountsRequestsByRouteAndStatusWithCumulativeBuckets) {
  ops::Metrics metrics;
  metrics.record_request("/rest/v1", 200, microseconds(800));         // ≤ 1 ms
  metrics.record_request("/rest/v1", 200, microseconds(30'000));      // ≤ 50 ms
  metrics.record_request("/rest/v1", 409, microseconds(20'000'000));  // beyond the last bucket
  metrics.record_request("/auth/v1", 429, microseconds(100));
  const auto text = "\n" + metrics.render();

  EXPECT_TRUE(has_line(text, R"(veridraft_http_requests_total{route="/rest/v1",status="200"} 2)"));
  EXPECT_TRUE(has_line(text, R"(veridraft_http_requests_total{route="/rest/v1",status="409"} 1)"));
  EXPECT_TRUE(has_line(text, R"(veridraft_http_requests_total{route="/auth/v1",status="429"} 1)"));
  EXPECT_TRUE(has_line(text, R"(veridraft_http_request_seconds_bucket{route="/rest/v1",le="0.001"} 1)"));
  EXPECT_TRUE(has_line(text, R"(veridraft_http_request_seconds_bucket{route="/rest/v1",le="0.025"} 1)"));
  EXPECT_TRUE(has_line(text, R"(veridraft_http_request_seconds_bucket{route="/rest/v1",le="0.05"} 2)"));
  EXPECT_TRUE(has_line(text, R"(veridraft_http_request_seconds_bucket{route="/rest/v1",le="10"} 2)"));
  EXPECT_TRUE(has_line(text, R"(veridraft_http_request_seconds_bucket{route="/rest/v1",le="+Inf"} 3)"));
  EXPECT_TRUE(has_line(text, R"(veridraft_http_request_seconds_count{route="/rest/v1"} 3)"));
  EXPECT_TRUE(has_line(text, "# TYPE veridraft_http_request_seconds histogram"));
}

TEST(Metrics, ReadsGaugesAtEveryScrapeAndEscapesLabels) {
  ops::Metrics metrics;
  double sockets = 3;
  metrics.add_gauge("veridraft_realtime_sockets", "Open realtime sockets.", [&] { return sockets; });
  EXPECT_TRUE(has_line("\n" + metrics.render(), "veridraft_realtime_sockets 3"));
  sockets = 7;
  EXPECT_TRUE(has_line("\n" + metrics.render(), "veridraft_realtime_sockets 7"));
  EXPECT_EQ(ops::escape_label("a\"b\\c\nd"), "a\\\"b\\\\c\\nd");
}

TEST(AddressBlocks, MatchAddressesAndBlocksGivenAsText) {
  const http::AddressBlocks allowed{{"127.0.0.1", "::1", "10.20.0.0/16"}, "--metrics-allow"};
  struct Case {
    const char* address;
    bool allowed;
  };
  const Case cases[] = {{"127.0.0.1", true},       {"::1", true},
                        {"10.20.3.4", true},       {"10.21.0.1", false},
                        {"203.0.113.9", false},    {"::ffff:127.0.0.1", true},
                        {"not an address", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(allowed.contains(std::string_view{c.address}), c.allowed) << c.address;
  try {
    http::AddressBlocks({"10.0.0.0/40"}, "--metrics-allow");
    FAIL() << "a block wider than the address was taken";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "--metrics-allow: not an address or CIDR block: 10.0.0.0/40");
  }
}

}  // namespace
}  // namespace veridraft
