// A DXF drawing as uploaded: read, measured and laid out on a page.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "veridraft/dxf_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text{reinterpret_cast<const char*>(data), size};
  const auto result = veridraft::read_dxf(text);
  if (result.drawing) {
    const auto bounds = veridraft::dxf_bounds(*result.drawing);
    veridraft::dxf_page_scale(bounds, result.drawing->mm_per_unit);
  }
  return 0;
}
