#pragma once

// The red/blue comparison of two rasters of a drawing: every pixel is ink in the first only
// (removed), in the second only (added), in both (unchanged) or in neither (background).
// Pure: the caller owns every buffer; safe from any thread on separate buffers.

#include <cstddef>
#include <cstdint>
#include <string>

#include "veridraft/content_snap.hpp"

namespace veridraft {

struct PixelCompareCounts {
  std::size_t added = 0;
  std::size_t removed = 0;
  std::size_t unchanged = 0;
  // (added + removed) ÷ (added + removed + unchanged); 0 when neither raster has ink.
  double change_ratio = 0;
};

// How the overlay paints the classes.
enum class CompareStyle {
  // removed red, added blue, unchanged translucent grey, background transparent
  classes,
  // the field's overlay of two prints: the first raster's ink red, the second's blue, both dark grey
  overlay,
};

struct PixelCompareResult {
  PixelCompareCounts counts;
  std::string error;  // "" on success
};

// Classifies every pixel of two rasters of the same size (`before` and `after`, RGBA row-major)
// with the ink rule of ink.hpp at `threshold`, and when `overlay` is not null writes width × height
// RGBA pixels of the chosen style to it. Fails, writing nothing, with "Rasters differ in size" or
// "Raster is empty".
PixelCompareResult compare_pixels(const RgbaView& before, const RgbaView& after, int threshold, std::uint8_t* overlay,
                                  CompareStyle style = CompareStyle::classes);

}  // namespace veridraft
