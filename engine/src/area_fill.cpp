/*
 * Turns a seed point on a raster page into a polygon around the light region that encloses it.
 * fill_area_outline checks the image and seed, then runs a scanline flood fill over pixels lighter
 * than a threshold into a bit mask. It traces the mask's outer boundary by Moore-neighbour tracing
 * and simplifies that ring with Douglas–Peucker, split at two far-apart points. Finally it divides
 * by the scale to return page coordinates. A region that reaches the image border or passes the
 * pixel cap gets a status instead of an outline.
 */
#include "veridraft/area_fill.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace veridraft {
namespace {

// Moore directions 0–7, y down: E, SE, S, SW, W, NW, N, NE.
constexpr std::array<std::array<int, 2>, 8> kDirections{{
    {1, 0},
    {1, 1},
    {0, 1},
    {-1, 1},
    {-1, 0},
    {-1, -1},
    {0, -1},
    {1, -1},
}};

double squared_distance(PagePoint a, PagePoint b) noexcept {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  return dx * dx + dy * dy;
}

// Distance from p to the segment a–b, the projection clamped to the segment.
double segment_distance(PagePoint p, PagePoint a, PagePoint b) noexcept {
  const double length_sq = squared_distance(a, b);
  // A zero-length segment is a point; dividing by its length would give NaN.
  if (length_sq == 0) return distance(p, a);
  const double t = std::clamp(((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / length_sq, 0.0, 1.0);
  return distance(p, PagePoint{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
}

// Keeps a chain's ends and, recursively, any point farther than tolerance from the segment between
// its kept neighbours; a point at exactly tolerance is dropped. An explicit stack avoids deep
// recursion, and the keep flags keep the output in chain order.
std::vector<PagePoint> douglas_peucker(const std::vector<PagePoint>& chain, double tolerance) {
  if (chain.size() <= 2) return chain;
  std::vector<bool> keep(chain.size(), false);
  keep.front() = keep.back() = true;
  std::vector<std::pair<std::size_t, std::size_t>> pending{{0, chain.size() - 1}};
  while (!pending.empty()) {
    const auto [first, last] = pending.back();
    pending.pop_back();
    double farthest = 0;
    std::size_t farthest_index = first;
    for (std::size_t i = first + 1; i < last; ++i) {
      const double d = segment_distance(chain[i], chain[first], chain[last]);
      if (d > farthest) {
        farthest = d;
        farthest_index = i;
      }
    }
    if (farthest > tolerance) {
      keep[farthest_index] = true;
      pending.emplace_back(first, farthest_index);
      pending.emplace_back(farthest_index, last);
    }
  }
  std::vector<PagePoint> kept;
  for (std::size_t i = 0; i < chain.size(); ++i) {
    if (keep[i]) kept.push_back(chain[i]);
  }
  return kept;
}

// Returns the index of the point farthest from `from`, with ties going to the earliest. An empty
// ring gives 0.
std::size_t farthest_from(std::span<const PagePoint> ring, PagePoint from) noexcept {
  std::size_t best = 0;
  double best_distance = -1;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const double d = squared_distance(from, ring[i]);
    if (d > best_distance) {
      best_distance = d;
      best = i;
    }
  }
  return best;
}

}  // namespace

int clamp_fill_threshold(int threshold) noexcept { return std::clamp(threshold, kMinFillThreshold, kMaxFillThreshold); }

bool is_passable_pixel(const std::uint8_t* rgba, int threshold) noexcept {
  // A nearly transparent pixel is a wall whatever its colour.
  if (rgba[3] < kMinPassableAlpha) return false;
  // Rec. 601 luma must exceed the threshold. With threshold 200, white (255) is passable and mid
  // grey (128) is a wall, so dark linework bounds the fill.
  return 0.299 * rgba[0] + 0.587 * rgba[1] + 0.114 * rgba[2] > threshold;
}

// One bit per pixel, rounded up to whole 64-bit words: a 10 × 10 image needs 100 bits, so two
// words.
FillMask::FillMask(int width, int height)
    : width_(width),
      height_(height),
      words_((static_cast<std::size_t>(width) * static_cast<std::size_t>(height) + 63) / 64, 0) {}

bool FillMask::test(int x, int y) const noexcept {
  // Anything outside the image reads as unset, which trace_outline relies on at the edges.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  return test(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x));
}

void FillMask::set_run(std::size_t first, std::size_t last) noexcept {
  // Both ends are inclusive.
  for (std::size_t i = first; i <= last; ++i) words_[i >> 6] |= std::uint64_t{1} << (i & 63);
}

// Each popped pixel grows into a horizontal run, the run is marked, and one seed per open stretch
// of the rows above and below is pushed. The seed must lie inside the image, and the buffer must
// hold width × height RGBA pixels.
FloodFill flood_fill(const RgbaImage& image, int seed_x, int seed_y, int threshold) {
  const std::size_t width = static_cast<std::size_t>(image.width);
  const std::size_t height = static_cast<std::size_t>(image.height);
  const std::uint8_t* rgba = image.rgba.data();
  FloodFill fill{FillMask{image.width, image.height}, false, false, 0, PixelBox{seed_x, seed_y, seed_x, seed_y}};
  FillMask& mask = fill.mask;
  const auto open = [&](std::size_t index) {
    return !mask.test(index) && is_passable_pixel(rgba + index * 4, threshold);
  };

  std::vector<std::size_t> stack{static_cast<std::size_t>(seed_y) * width + static_cast<std::size_t>(seed_x)};
  while (!stack.empty()) {
    const std::size_t index = stack.back();
    stack.pop_back();
    // A pixel may be pushed more than once; one already filled, or a wall, is skipped here.
    if (!open(index)) continue;
    const std::size_t y = index / width;
    const std::size_t row = y * width;
    std::size_t left = index - row;
    std::size_t right = left;
    while (left > 0 && open(row + left - 1)) --left;
    while (right + 1 < width && open(row + right + 1)) ++right;
    // A run touching the left or right edge means the region is not enclosed, so the fill stops at
    // once and leaves the mask partial.
    if (left == 0 || right + 1 == width) {
      fill.escaped = true;
      break;
    }
    mask.set_run(row + left, row + right);
    fill.filled_pixels += static_cast<std::int64_t>(right - left + 1);
    fill.box.left = std::min(fill.box.left, static_cast<int>(left));
    fill.box.right = std::max(fill.box.right, static_cast<int>(right));
    fill.box.top = std::min(fill.box.top, static_cast<int>(y));
    fill.box.bottom = std::max(fill.box.bottom, static_cast<int>(y));
    // This check comes before the neighbour rows are visited, which also keeps row − width from
    // wrapping below row 0.
    if (y == 0 || y + 1 == height) {
      fill.escaped = true;
      break;
    }
    if (fill.filled_pixels >= kFillPixelCap) {
      fill.escaped = true;
      // A capped fill is also marked escaped.
      fill.capped = true;
      break;
    }
    // Only columns left to right are scanned, and runs on those rows extend sideways when popped,
    // so the fill is 4-connected.
    for (const std::size_t next_row : {row - width, row + width}) {
      bool in_run = false;
      for (std::size_t x = left; x <= right; ++x) {
        const bool passable = open(next_row + x);
        if (passable && !in_run) stack.push_back(next_row + x);
        in_run = passable;
      }
    }
  }
  return fill;
}

std::vector<PagePoint> trace_outline(const FillMask& mask, PixelBox box) {
  std::vector<PagePoint> outline;
  int start_x = -1;
  int start_y = -1;
  // The start is the first set pixel in raster order, topmost then leftmost, so its west neighbour
  // is known to be clear.
  for (int y = box.top; y <= box.bottom && start_x < 0; ++y) {
    for (int x = box.left; x <= box.right; ++x) {
      if (mask.test(x, y)) {
        start_x = x;
        start_y = y;
        break;
      }
    }
  }
  if (start_x < 0) return outline;

  const std::int64_t box_width = box.right - box.left + 1;
  const std::int64_t box_height = box.bottom - box.top + 1;
  // This bounds the walk, so a path that never returns to the start still ends.
  const std::int64_t max_steps = box_width * box_height * 4 + 16;
  int x = start_x;
  int y = start_y;
  // Backtrack starts at W (4), which is empty; each search turns clockwise from the direction
  // after the backtrack.
  int backtrack = 4;
  for (std::int64_t step = 0; step < max_steps; ++step) {
    outline.push_back(PagePoint{static_cast<double>(x), static_cast<double>(y)});
    bool moved = false;
    for (int k = 1; k <= 8; ++k) {
      const int direction = (backtrack + k) % 8;
      const int nx = x + kDirections[direction][0];
      const int ny = y + kDirections[direction][1];
      if (mask.test(nx, ny)) {
        x = nx;
        y = ny;
        // The opposite direction points back to the pixel just left, so the next search resumes
        // from there.
        backtrack = (direction + 4) % 8;
        moved = true;
        break;
      }
    }
    // The walk stops when the start comes round again, without adding it twice, or at an isolated
    // pixel.
    if (!moved || (x == start_x && y == start_y)) break;
  }
  return outline;
}

std::vector<PagePoint> simplify_ring(std::span<const PagePoint> ring, double tolerance) {
  std::vector<PagePoint> unchanged{ring.begin(), ring.end()};
  // Three points or fewer are already minimal.
  if (ring.size() <= 3) return unchanged;
  const std::size_t a = farthest_from(ring, ring[0]);
  // a is farthest from the first point and b farthest from a, which gives two well-separated
  // anchors that split the ring into two chains.
  const std::size_t b = farthest_from(ring, ring[a]);
  const std::size_t low = std::min(a, b);
  const std::size_t high = std::max(a, b);
  // This happens only when every point coincides.
  if (low == high) return unchanged;

  const std::vector<PagePoint> first_chain{ring.begin() + static_cast<std::ptrdiff_t>(low),
                                           ring.begin() + static_cast<std::ptrdiff_t>(high) + 1};
  // The second chain wraps from high past the end back to low, so both chains include both
  // anchors.
  std::vector<PagePoint> second_chain{ring.begin() + static_cast<std::ptrdiff_t>(high), ring.end()};
  second_chain.insert(second_chain.end(), ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(low) + 1);

  std::vector<PagePoint> simplified = douglas_peucker(first_chain, tolerance);
  const std::vector<PagePoint> second = douglas_peucker(second_chain, tolerance);
  // The second chain's ends are the first chain's ends again.
  if (second.size() > 2) simplified.insert(simplified.end(), second.begin() + 1, second.end() - 1);
  // Fewer than three points is no polygon, so the unsimplified outline is kept.
  if (simplified.size() < 3) return unchanged;
  return simplified;
}

AreaFill fill_area_outline(const RgbaImage& image, PagePoint seed, double scale, int threshold) {
  const std::size_t pixels =
      static_cast<std::size_t>(std::max(image.width, 0)) * static_cast<std::size_t>(std::max(image.height, 0));
  // Rejects an empty image, a buffer shorter than width × height × 4 bytes, and a non-finite or
  // non-positive scale.
  if (pixels == 0 || image.rgba.size() < pixels * 4 || !std::isfinite(scale) || scale <= 0) {
    return {FillStatus::no_image, {}, 0};
  }
  // Scale is pixels per page unit: seed (10.7, 3.2) at scale 2 lands on pixel (21, 6).
  const double seed_x = std::floor(seed.x * scale);
  const double seed_y = std::floor(seed.y * scale);
  // The test is negated so that a NaN seed, for which every comparison is false, also counts as
  // outside.
  if (!(seed_x >= 0 && seed_y >= 0 && seed_x < image.width && seed_y < image.height)) {
    return {FillStatus::seed_outside, {}, 0};
  }
  const int x = static_cast<int>(seed_x);
  const int y = static_cast<int>(seed_y);
  const int clamped = clamp_fill_threshold(threshold);
  const std::size_t seed_index =
      static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x);
  if (!is_passable_pixel(image.rgba.data() + seed_index * 4, clamped)) return {FillStatus::seed_on_boundary, {}, 0};

  const FloodFill fill = flood_fill(image, x, y, clamped);
  // This is checked before escaped, because a capped fill sets both.
  if (fill.capped) return {FillStatus::region_too_large, {}, fill.filled_pixels};
  if (fill.escaped) return {FillStatus::open_region, {}, fill.filled_pixels};
  if (fill.filled_pixels < 4) return {FillStatus::region_too_small, {}, fill.filled_pixels};
  const std::vector<PagePoint> outline = trace_outline(fill.mask, fill.box);
  if (outline.size() < 3) return {FillStatus::region_too_small, {}, fill.filled_pixels};

  // The tolerance is one page unit in pixels, but never below kMinSimplifyTolerancePx.
  std::vector<PagePoint> polygon = simplify_ring(outline, std::max(kMinSimplifyTolerancePx, scale));
  // Converts from pixels back to page units.
  for (PagePoint& point : polygon) {
    point.x /= scale;
    point.y /= scale;
  }
  return {FillStatus::filled, std::move(polygon), fill.filled_pixels};
}

}  // namespace veridraft
