// One WebSocket frame of the realtime protocol, as text (both framings) and as a binary broadcast;
// what decodes must encode again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "realtime/wire.hpp"

using namespace veridraft::realtime;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view frame{reinterpret_cast<const char*>(data), size};
  for (const auto vsn : {Vsn::v1, Vsn::v2}) {
    if (const auto message = decode_text(frame, vsn)) encode(*message, vsn);
  }
  if (const auto message = decode_binary(frame)) encode(*message, Vsn::v2);
  return 0;
}
