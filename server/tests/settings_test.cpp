/*
 * Table-driven check of split_listen_address: host and port split at the last colon, brackets are
 * stripped from an IPv6 host, and a missing host or port, a port of 65536 or trailing non-digits
 * yields nullopt.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/settings.hpp"

using veridraft::app::split_listen_address;

TEST(ListenAddress, SplitsHostAndPort) {
  struct Case {
    std::string text;
    std::optional<std::pair<std::string, unsigned short>> expected;
  };
  const Case cases[] = {
      {"127.0.0.1:8080", std::make_pair(std::string{"127.0.0.1"}, 8080)},
      {"[::1]:9000", std::make_pair(std::string{"::1"}, 9000)},
      {"0.0.0.0:0", std::make_pair(std::string{"0.0.0.0"}, 0)},
      {"127.0.0.1", std::nullopt},
      {"127.0.0.1:", std::nullopt},
      {":8080", std::nullopt},
      {"127.0.0.1:65536", std::nullopt},
      {"127.0.0.1:80x", std::nullopt},
  };
  // The input text is streamed into the failure message so a broken case names itself.
  for (const auto& c : cases) EXPECT_EQ(split_listen_address(c.text), c.expected) << c.text;
}
