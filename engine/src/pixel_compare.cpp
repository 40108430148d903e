#include "veridraft/pixel_compare.hpp"

#include <array>
#include <cstring>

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
  std::array<std::uint32_t, 4> packed{};
  for (std::size_t c = 0; c < 4; ++c) std::memcpy(&packed[c], colours[c].data(), 4);
  const std::size_t pixels = static_cast<std::size_t>(before.width) * static_cast<std::size_t>(before.height);
  const std::uint8_t* first = before.pixels;
  const std::uint8_t* second = after.pixels;
  // Ink counts of each side and of both; the classes follow from them.
  std::size_t ink_first = 0;
  std::size_t ink_second = 0;
  std::size_t ink_both = 0;
  // Most pixels of two revisions of a drawing are the same word (paper, or ink that did not move):
  // those are classified once.
  const auto classify = [&](std::size_t i) -> unsigned {
    std::uint32_t x;
    std::uint32_t y;
    std::memcpy(&x, first + i * 4, 4);
    std::memcpy(&y, second + i * 4, 4);
    if (x == y) return is_ink_pixel(first + i * 4, threshold) ? 3u : 0u;
    return (is_ink_pixel(first + i * 4, threshold) ? 1u : 0u) | (is_ink_pixel(second + i * 4, threshold) ? 2u : 0u);
  };
  const auto step = [&](std::size_t at) {
    const unsigned cls = classify(at);
    ink_first += cls & 1u;
    ink_second += cls >> 1;
    ink_both += cls == 3u;
    if (overlay) std::memcpy(overlay + at * 4, &packed[cls], 4);
  };
  constexpr std::uint64_t kTwoWhite = ~std::uint64_t{0};
  std::size_t i = 0;
  // Blank paper on both sides, two pixels at a time: background, nothing to count.
  const auto paper_pair = [&](std::size_t at) {
    std::uint64_t x;
    std::uint64_t y;
    std::memcpy(&x, first + at * 4, 8);
    std::memcpy(&y, second + at * 4, 8);
    return (x & y) == kTwoWhite;
  };
  for (; i + 1 < pixels; i += 2) {
    if (paper_pair(i)) {
      if (overlay) std::memset(overlay + i * 4, 0, 8);
      continue;
    }
    step(i);
    step(i + 1);
  }
  if (i < pixels) step(i);
  result.counts.removed = ink_first - ink_both;
  result.counts.added = ink_second - ink_both;
  result.counts.unchanged = ink_both;
  const std::size_t changed = result.counts.removed + result.counts.added;
  const std::size_t inked = changed + ink_both;
  result.counts.change_ratio = inked == 0 ? 0 : static_cast<double>(changed) / static_cast<double>(inked);
  return result;
}

}  // namespace veridraft
