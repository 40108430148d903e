#include <gtest/gtest.h>
#include <unistd.h>

#include <boost/asio/buffer.hpp>

#include <filesystem>
#include <fstream>

#include "releases/release_files.hpp"

namespace fs = std::filesystem;
using veridraft::http::Request;
using veridraft::http::Verb;
using veridraft::releases::ReleaseFiles;

namespace {

// The whole HTTP message as written to the wire.
std::string wire(veridraft::http::Response response) {
  std::string out;
  auto& generator = response.message();
  while (!generator.is_done()) {
    boost::beast::error_code error;
    const auto buffers = generator.prepare(error);
    if (error) break;
    std::size_t size = 0;
    for (const auto buffer : buffers) {
      out.append(static_cast<const char*>(buffer.data()), buffer.size());
      size += buffer.size();
    }
    generator.consume(size);
  }
  return out;
}

class ReleaseFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = fs::temp_directory_path() / ("vd-releases-" + std::to_string(::getpid()));
    fs::create_directories(data_ / "releases" / "beta");
    std::ofstream{data_ / "releases" / "beta" / "latest.json"} << R"({"version":"0.2.0"})";
    std::ofstream{data_ / "releases" / "beta" / "veridraft-0.2.0"} << "build";
    std::ofstream{data_ / "settings.conf"} << "secret";
  }
  void TearDown() override { fs::remove_all(data_); }

  std::string get(const std::string& target, Verb verb = Verb::get) const {
    return wire(ReleaseFiles{data_ / "releases"}(Request{verb, target, 11}));
  }
  fs::path data_;
};

TEST_F(ReleaseFilesTest, ServesTheManifestUncachedAndTheReleaseFile) {
  const auto manifest = get("/releases/beta/latest.json?t=1");
  EXPECT_TRUE(manifest.starts_with("HTTP/1.1 200")) << manifest;
  EXPECT_NE(manifest.find("Cache-Control: no-cache"), std::string::npos);
  EXPECT_NE(manifest.find("application/json"), std::string::npos);
  EXPECT_TRUE(manifest.ends_with(R"({"version":"0.2.0"})"));
  EXPECT_TRUE(get("/releases/beta/veridraft-0.2.0").ends_with("\r\n\r\nbuild"));
  const auto head = get("/releases/beta/veridraft-0.2.0", Verb::head);
  EXPECT_NE(head.find("Content-Length: 5"), std::string::npos) << head;
  EXPECT_TRUE(head.ends_with("\r\n\r\n"));
}

TEST_F(ReleaseFilesTest, RefusesPathsOutsideTheFolderAndOtherMethods) {
  for (const char* target :
       {"/releases/../settings.conf", "/releases/beta/../../settings.conf", "/releases/%2e%2e/settings.conf",
        "/releases//beta/latest.json", "/releases/beta", "/releases/beta/missing.json", "/releases"}) {
    EXPECT_TRUE(get(target).starts_with("HTTP/1.1 404")) << target;
  }
  EXPECT_TRUE(get("/releases/beta/latest.json", Verb::post).starts_with("HTTP/1.1 405"));
}

}  // namespace
