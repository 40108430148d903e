#include "veridraft/pixel_compare.hpp"

#include <array>

#include "veridraft/ink.hpp"

namespace veridraft {

namespace {

using Colour = std::array<std::uint8_t, 4>;

// Indexed by (ink before) | (ink after) << 1: background, removed, added, unchanged.
constexpr std::array<Colour, 4> kClassColours{
    {{0, 0, 0, 0}, {220, 38, 38, 255}, {37, 99, 235, 255}, {110, 110, 110, 90}}};
constexpr std::array<Colour, 4> kOverlayColours{
    {{0, 0, 0, 0}, {220, 38, 38, 255}, {37, 99, 235, 255}, {40, 40, 40, 255}}};

}  // namespace

PixelCompareResult compare_pixels(const RgbaView& before, const RgbaView& after, int threshold, std::uint8_t* overlay,
                                  CompareStyle style) {
  PixelCompareResult result;
  if (before.width != after.width || before.height != after.height) {
    result.error = "Rasters differ in size";
    return result;
  }
  if (before.width <= 0 || before.height <= 0 || !before.pixels || !after.pixels) {
    result.error = "Raster is empty";
    return result;
  }
  const auto& colours = style == CompareStyle::overlay ? kOverlayColours : kClassColours;
  std::array<std::size_t, 4> tally{};
  const std::size_t pixels = static_cast<std::size_t>(before.width) * static_cast<std::size_t>(before.height);
  for (std::size_t i = 0; i < pixels; ++i) {
    const unsigned cls = (is_ink_pixel(before.pixels + i * 4, threshold) ? 1u : 0u) |
                         (is_ink_pixel(after.pixels + i * 4, threshold) ? 2u : 0u);
    ++tally[cls];
    if (overlay) {
      const Colour& c = colours[cls];
      overlay[i * 4] = c[0];
      overlay[i * 4 + 1] = c[1];
      overlay[i * 4 + 2] = c[2];
      overlay[i * 4 + 3] = c[3];
    }
  }
  result.counts.removed = tally[1];
  result.counts.added = tally[2];
  result.counts.unchanged = tally[3];
  const std::size_t inked = tally[1] + tally[2] + tally[3];
  result.counts.change_ratio = inked == 0 ? 0 : static_cast<double>(tally[1] + tally[2]) / static_cast<double>(inked);
  return result;
}

}  // namespace veridraft
