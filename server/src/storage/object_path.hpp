#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veridraft::storage {

inline constexpr std::size_t kMaxObjectPathBytes = 1024;
inline constexpr std::size_t kMaxSegmentBytes = 255;

// Why an object path inside a bucket is refused, or nothing when it is acceptable: it must be
// non-empty valid UTF-8 of at most kMaxObjectPathBytes, relative, without empty, "." or ".."
// segments, backslashes or control characters, and each segment fits a file name. Pure.
std::optional<std::string> object_path_problem(std::string_view path);

// A listing prefix: empty (the bucket's top) or a valid path, with or without a trailing "/".
std::optional<std::string> prefix_problem(std::string_view prefix);

// The first segment of a path (the project id under this server's layout).
std::string_view first_segment(std::string_view path);

// Decodes %XX escapes of a URL path ('+' stays '+'). Returns nothing for a malformed escape.
std::optional<std::string> decode_url_path(std::string_view encoded);

}  // namespace veridraft::storage
