#include <gtest/gtest.h>

#include "ops/pg_tools.hpp"

namespace veridraft::ops {
namespace {

// The password leaves the URL (a command line is readable by every local user) and reaches the
// client tool decoded.
TEST(SplitPgPassword, TakesThePasswordOutOfTheUrl) {
  struct Case {
    const char* url;
    const char* without;
    const char* password;
  };
  const Case cases[] = {
      {"postgres://app:s3cret@db:5432/veridraft", "postgres://app@db:5432/veridraft", "s3cret"},
      {"postgresql://app:p%40ss%3Aword@10.0.0.5/v", "postgresql://app@10.0.0.5/v", "p@ss:word"},
      {"postgres://app@db/veridraft", "postgres://app@db/veridraft", ""},
      {"postgres://db:5432/veridraft", "postgres://db:5432/veridraft", ""},
      {"postgres://db/veridraft?user=a@b", "postgres://db/veridraft?user=a@b", ""},
  };
  for (const auto& c : cases) {
    const auto target = split_pg_password(c.url);
    EXPECT_EQ(target.url_without_password, c.without) << c.url;
    EXPECT_EQ(target.password, c.password) << c.url;
  }
}

}  // namespace
}  // namespace veridraft::ops
