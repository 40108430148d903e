#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "http/types.hpp"

namespace veridraft::http {

// Serves the built web client from one folder. Unknown paths that look like client routes fall
// back to index.html so every address reloads into the client; every HTML answer carries the
// content security policy. Thread-safe: it holds only immutable settings.
class StaticFiles {
 public:
  StaticFiles(std::filesystem::path root, std::string content_security_policy);

  Response operator()(Request&& request) const;

  // The file under root for a URL path, or nothing when the path is unsafe (.., empty or
  // absolute segments, NUL, backslashes) or names no regular file.
  std::optional<std::filesystem::path> resolve(std::string_view url_path) const;

 private:
  std::filesystem::path root_;
  std::string csp_;
};

// Percent-decodes a URL path. Returns nothing for malformed escapes or an encoded NUL.
std::optional<std::string> percent_decode(std::string_view text);

}  // namespace veridraft::http
