#pragma once

#include <filesystem>

#include "http/static_files.hpp"
#include "http/types.hpp"

namespace veridraft::releases {

// Serves the desktop program's update manifests and release files: GET /releases/<path> answers
// the file <data>/releases/<path>. Paths are checked like the web client's (no "..", empty or
// absolute segments); anything else is a 404, never a file outside the folder. Manifests are sent
// uncached so a new release is seen at the next check. Thread-safe: immutable after construction.
class ReleaseFiles {
 public:
  // `root` is <data>/releases; it may not exist yet (every request is then a 404).
  explicit ReleaseFiles(std::filesystem::path root);

  http::Response operator()(http::Request&& request) const;

 private:
  http::StaticFiles files_;
};

// The URL prefix the release files are registered under.
inline constexpr char kReleasesPrefix[] = "/releases";

}  // namespace veridraft::releases
