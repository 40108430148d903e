/*
 * Checks that the engine version string is exactly three dot-separated numbers.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "veridraft/version.hpp"

TEST(EngineVersion, IsSemanticVersion) {
  const std::string version{veridraft::engine_version()};
  EXPECT_TRUE(std::regex_match(version, std::regex{R"(\d+\.\d+\.\d+)"})) << version;
}
