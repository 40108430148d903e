// A multipart/form-data upload body; the first line names the boundary as a client would send it in
// its content type.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "storage/multipart.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text{reinterpret_cast<const char*>(data), size};
  const auto newline = text.find('\n');
  if (newline == std::string_view::npos) return 0;
  const auto boundary = veridraft::storage::multipart_boundary(text.substr(0, newline));
  if (!boundary) return 0;
  const auto parts = veridraft::storage::parse_multipart(text.substr(newline + 1), *boundary);
  if (parts) {
    for (const auto& part : *parts) {
      // Every part must lie inside the body it was parsed from.
      if (!part.data.empty() && (part.data.data() < text.data() || part.data.data() + part.data.size() > text.data() + text.size())) {
        __builtin_trap();
      }
    }
  }
  return 0;
}
