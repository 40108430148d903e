// Leading bytes of an uploaded file, with a declared type taken from the input's first line.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "storage/content_sniffing.hpp"

using namespace veridraft::storage;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text{reinterpret_cast<const char*>(data), size};
  const auto kind = sniff_kind(text);
  mime_of(kind);
  describe(kind);
  const auto newline = text.find('\n');
  const auto declared = newline == std::string_view::npos ? std::string_view{} : text.substr(0, newline);
  const auto head = newline == std::string_view::npos ? text : text.substr(newline + 1);
  const auto sniffed = sniff_kind(head.substr(0, kSniffBytes));
  const auto decision = settle_content_type(declared, head.substr(0, kSniffBytes));
  // Bytes of a known kind are stored under that kind's type, or refused; never under another.
  if (sniffed != FileKind::unknown && decision.problem.empty() && decision.content_type != mime_of(sniffed)) {
    __builtin_trap();
  }
  return 0;
}
