#pragma once

// The automatic area fill: the enclosed region around a click on a rendered page, as a polygon.
// Pure functions on caller-owned pixels (only read); safe from any thread while the pixels stay put.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "veridraft/page_point.hpp"

namespace veridraft {

// Beyond this many filled pixels a region counts as open: a click outside any room would otherwise
// flood the whole sheet.
inline constexpr std::int64_t kFillPixelCap = 4'000'000;
inline constexpr int kDefaultFillThreshold = 128;
inline constexpr int kMinFillThreshold = 1;
inline constexpr int kMaxFillThreshold = 254;
// Pixels with less alpha than this are walls (unrendered, transparent page parts).
inline constexpr std::uint8_t kMinPassableAlpha = 8;
inline constexpr double kMinSimplifyTolerancePx = 1.5;

// A rendered page: row-major RGBA bytes, 4 per pixel. A view; the caller owns the bytes.
struct RgbaImage {
  std::span<const std::uint8_t> rgba;
  int width = 0;
  int height = 0;
};

// The edge-sensitivity threshold the fill uses, clamped to 1…254.
int clamp_fill_threshold(int threshold) noexcept;

// Passable: alpha ≥ 8 and luminance 0.299·R + 0.587·G + 0.114·B above the threshold.
bool is_passable_pixel(const std::uint8_t* rgba, int threshold) noexcept;

// One bit per pixel of an image: which pixels a fill reached.
class FillMask {
 public:
  FillMask(int width, int height);
  bool test(std::size_t index) const noexcept { return (words_[index >> 6] >> (index & 63)) & 1U; }
  bool test(int x, int y) const noexcept;                      // false outside the image
  void set_run(std::size_t first, std::size_t last) noexcept;  // inclusive
  int width() const noexcept { return width_; }
  int height() const noexcept { return height_; }

 private:
  int width_;
  int height_;
  std::vector<std::uint64_t> words_;
};

// Inclusive pixel bounds.
struct PixelBox {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

struct FloodFill {
  FillMask mask;
  bool escaped = false;  // reached the image border or the pixel cap: not an enclosed region
  bool capped = false;   // of those, stopped at the pixel cap (the region may be closed but is too large)
  std::int64_t filled_pixels = 0;
  PixelBox box;
};

// Scan-line flood fill of passable pixels from a seed inside the image. Stops as soon as the fill
// escapes. Precondition: the seed lies inside the image.
FloodFill flood_fill(const RgbaImage& image, int seed_x, int seed_y, int threshold);

// Moore-neighbourhood trace of the fill's outer boundary, starting at its first pixel in row order;
// pixel coordinates. Empty when the mask has no pixel inside the box.
std::vector<PagePoint> trace_outline(const FillMask& mask, PixelBox box);

// Douglas–Peucker on a closed ring, split at two far-apart points so the ends are stable; returns
// the ring unchanged when it has 3 points or fewer, or when fewer than 3 would remain.
std::vector<PagePoint> simplify_ring(std::span<const PagePoint> ring, double tolerance);

enum class FillStatus {
  filled,
  no_image,          // empty bitmap or unusable render scale
  seed_outside,      // the click is outside the bitmap
  seed_on_boundary,  // the click is on a wall pixel
  open_region,       // the region runs out to the bitmap's edge
  region_too_large,  // the fill reached kFillPixelCap pixels
  region_too_small,  // fewer than 4 pixels, or too thin to outline
};

struct AreaFill {
  FillStatus status = FillStatus::no_image;
  std::vector<PagePoint> polygon;  // page units, when filled
  std::int64_t filled_pixels = 0;
};

// The outline, in page units, of the enclosed region around a click. `scale` is the render scale in
// pixels per page unit; the seed is in page units.
AreaFill fill_area_outline(const RgbaImage& image, PagePoint seed, double scale, int threshold);

}  // namespace veridraft
