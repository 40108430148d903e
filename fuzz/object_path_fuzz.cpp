// Object paths from URLs and request bodies: decoded, then validated. A path found valid must hold no
// "." or ".." segment, no empty segment and no backslash, whatever the decoding produced.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "storage/object_path.hpp"

using namespace veridraft::storage;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text{reinterpret_cast<const char*>(data), size};
  prefix_problem(text);
  first_segment(text);
  const auto decoded = decode_url_path(text);
  if (!decoded || object_path_problem(*decoded)) return 0;
  const std::string& path = *decoded;
  if (path.find('\\') != std::string::npos || path.front() == '/' || path.back() == '/') __builtin_trap();
  std::size_t start = 0;
  for (;;) {
    const auto slash = path.find('/', start);
    const auto segment = std::string_view{path}.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (segment.empty() || segment == "." || segment == "..") __builtin_trap();
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return 0;
}
