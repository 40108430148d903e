/*
 * Tests that StaticFiles::resolve maps URL paths to existing files under a temporary root. It must
 * return nothing for traversal, encoded dots, doubled or backslash separators, NUL escapes, bad
 * escapes, relative paths, directories and missing files. It also checks which origins the content
 * security policy lists.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "http/content_security_policy.hpp"
#include "http/static_files.hpp"

namespace fs = std::filesystem;
using veridraft::http::StaticFiles;

// The fixture builds a small site named by process id, plus a file beside the root that a
// traversal would reach if resolve let it through.
class StaticFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("vd-static-" + std::to_string(::getpid()));
    fs::create_directories(root_ / "assets");
    std::ofstream{root_ / "index.html"} << "<!doctype html>";
    std::ofstream{root_ / "assets" / "index-abc.js"} << "1";
    std::ofstream{root_.parent_path() / "outside.txt"} << "secret";
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(StaticFilesTest, ResolvesOnlySafePathsInsideTheRoot) {
  const StaticFiles files{root_, "csp"};
  EXPECT_EQ(files.resolve("/index.html"), root_ / "index.html");
  EXPECT_EQ(files.resolve("/assets/index-abc.js"), root_ / "assets" / "index-abc.js");
  for (const char* bad :
       {"/../outside.txt", "/assets/../../outside.txt", "/%2e%2e/outside.txt", "//index.html", "/assets//index-abc.js",
        "/assets\\index-abc.js", "/index.html%00", "/%zz", "index.html", "/assets", "/missing.js"}) {
    EXPECT_FALSE(files.resolve(bad).has_value()) << bad;
  }
}

TEST(ContentSecurityPolicy, ListsConfiguredOriginsAndDropsUnsafeOnes) {
  const auto csp = veridraft::http::content_security_policy(
      {"http://127.0.0.1:8080", "ws://127.0.0.1:8080", "https://x; script-src *"});
  // The origin carrying a semicolon is left out entirely, so it cannot smuggle its own script-src
  // directive into the header.
  EXPECT_NE(csp.find("connect-src 'self' http://127.0.0.1:8080 ws://127.0.0.1:8080;"), std::string::npos) << csp;
  EXPECT_EQ(csp.find("script-src *"), std::string::npos);
  EXPECT_NE(csp.find("script-src 'self' 'wasm-unsafe-eval'"), std::string::npos);
  EXPECT_NE(csp.find("frame-ancestors 'none'"), std::string::npos);
  // websocket_origin swaps the https scheme for wss and keeps the host.
  EXPECT_EQ(veridraft::http::websocket_origin("https://a.example"), "wss://a.example");
}
