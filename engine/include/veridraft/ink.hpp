#pragma once

// What counts as ink on a rendered drawing page. Safe from any thread.

#include <cstdint>

namespace veridraft {

// Pixels more transparent than this are never ink, whatever their colour.
inline constexpr int kInkMinAlpha = 8;
// The default ink threshold: a pixel is ink when its luma is at most this.
inline constexpr int kDefaultInkThreshold = 160;

// alpha ≥ 8 and 0.299 R + 0.587 G + 0.114 B ≤ threshold, reckoned in thousandths so that a grey of
// exactly the threshold is ink (the same sum in doubles lands a hair above it for some greys).
inline bool is_ink_pixel(const std::uint8_t* rgba, int threshold) noexcept {
  // Both tests are evaluated (no short circuit): the compare kernel runs this on every pixel.
  return (rgba[3] >= kInkMinAlpha) & (299 * rgba[0] + 587 * rgba[1] + 114 * rgba[2] <= 1000 * threshold);
}

}  // namespace veridraft
