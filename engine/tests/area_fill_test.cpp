/*
 * Tests the flood-fill area tool. A seed point in page units is scaled onto a rendered RGBA
 * bitmap, and the enclosed region of pixels lighter than a threshold is filled. Its boundary is
 * then traced and simplified into a polygon back in page units. The Bitmap helper draws one-pixel
 * rectangular walls on an opaque white image, and the cases check each refusal status, the
 * threshold and alpha rules, the pixel cap, and the tracing and simplification steps on their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <ostream>
#include <vector>

#include "veridraft/area_fill.hpp"
#include "veridraft/measurement.hpp"

namespace veridraft {
// Lets gtest print PagePoint values in failure messages; it sits in namespace veridraft so
// argument-dependent lookup finds it.
void PrintTo(const PagePoint& point, std::ostream* out) { *out << "(" << point.x << ", " << point.y << ")"; }
}  // namespace veridraft

namespace {

using veridraft::FillStatus;
using veridraft::PagePoint;

// A white bitmap to draw walls on.
struct Bitmap {
  int width;
  int height;
  std::vector<std::uint8_t> rgba;

  // Every byte starts at 255, so the image is opaque white and passable everywhere until walls are
  // set.
  Bitmap(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 255) {}

  void set(int x, int y, std::uint8_t grey, std::uint8_t alpha = 255) {
    // Pixels are stored row-major at four bytes each, with the offset computed in size_t.
    std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    p[0] = p[1] = p[2] = grey;
    p[3] = alpha;
  }
  // A one-pixel rectangular wall with corners (left, top) and (right, bottom).
  void wall(int left, int top, int right, int bottom, std::uint8_t grey = 0, std::uint8_t alpha = 255) {
    for (int x = left; x <= right; ++x) {
      set(x, top, grey, alpha);
      set(x, bottom, grey, alpha);
    }
    for (int y = top; y <= bottom; ++y) {
      set(left, y, grey, alpha);
      set(right, y, grey, alpha);
    }
  }
  veridraft::RgbaImage image() const { return {rgba, width, height}; }
};

// Orders points by x then y so two rings compare equal whatever their starting vertex or walk
// direction.
std::vector<PagePoint> sorted(std::vector<PagePoint> points) {
  std::sort(points.begin(), points.end(), [](PagePoint a, PagePoint b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  return points;
}

TEST(AreaFill, AnEnclosedRoomBecomesItsCornerPolygonInPageUnits) {
  Bitmap bitmap{40, 30};
  bitmap.wall(5, 5, 34, 24);
  // Seed (5, 5) at render scale 2 lands on pixel (10, 10), inside the walls drawn from 5 to 34
  // across and 5 to 24 down.
  const auto fill = veridraft::fill_area_outline(bitmap.image(), {5, 5}, 2.0, veridraft::kDefaultFillThreshold);
  ASSERT_EQ(fill.status, FillStatus::filled);
  // The interior is 28 by 18 pixels: columns 6 to 33 and rows 6 to 23.
  EXPECT_EQ(fill.filled_pixels, 28 * 18);
  // Interior pixels 6…33 × 6…23, halved by the render scale 2.
  EXPECT_EQ(sorted(fill.polygon), sorted({{3, 3}, {16.5, 3}, {16.5, 11.5}, {3, 11.5}}));
  // Vertices sit on interior pixel coordinates, not pixel edges, so the area is 13.5 by 8.5 page
  // units rather than the 14 by 9 the pixel count would give.
  EXPECT_DOUBLE_EQ(veridraft::polygon_area(fill.polygon), 13.5 * 8.5);
}

TEST(AreaFill, RefusesClicksThatDoNotEnclose) {
  Bitmap bitmap{40, 30};
  bitmap.wall(5, 5, 34, 24);
  // Copies the closed room, then whitens one wall pixel so the interior leaks out to the page
  // edge.
  Bitmap open = bitmap;
  open.set(20, 5, 255);  // a door in the top wall
  Bitmap pocket{40, 30};
  pocket.wall(5, 5, 9, 7);  // a 3 × 1 interior: too small to outline

  struct Case {
    const char* what;
    const Bitmap& bitmap;
    PagePoint seed;
    double scale;
    FillStatus status;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The seed is scaled before the bounds check, so (10, 15) at scale 2 becomes row 30 of a 30-row
  // bitmap. An x equal to the width and any negative or NaN coordinate are also outside. A render
  // scale of 0 reports no_image even on a valid bitmap.
  const Case cases[] = {
      {"open to the page edge", open, {10, 10}, 1, FillStatus::open_region},
      {"outside the walls", bitmap, {1, 1}, 1, FillStatus::open_region},
      {"on a wall", bitmap, {5, 10}, 1, FillStatus::seed_on_boundary},
      {"left of the bitmap", bitmap, {-0.5, 10}, 1, FillStatus::seed_outside},
      {"right of the bitmap", bitmap, {40, 10}, 1, FillStatus::seed_outside},
      {"below the bitmap at scale 2", bitmap, {10, 15}, 2, FillStatus::seed_outside},
      {"not a number", bitmap, {nan, 10}, 1, FillStatus::seed_outside},
      {"too small", pocket, {6, 6}, 1, FillStatus::region_too_small},
      {"no render scale", bitmap, {10, 10}, 0, FillStatus::no_image},
  };
  for (const Case& c : cases) {
    const auto fill = veridraft::fill_area_outline(c.bitmap.image(), c.seed, c.scale, 128);
    EXPECT_EQ(fill.status, c.status) << c.what;
    // Every refusal leaves the polygon empty.
    EXPECT_TRUE(fill.polygon.empty()) << c.what;
  }
  // An empty image of zero size is no_image.
  EXPECT_EQ(veridraft::fill_area_outline({{}, 0, 0}, {0, 0}, 1, 128).status, FillStatus::no_image);
}

TEST(AreaFill, ThresholdDecidesWhichGreysAreWalls) {
  Bitmap bitmap{40, 30};
  bitmap.wall(5, 5, 34, 24, 200);  // light grey wall, luminance 200
  // Only pixels darker than the threshold are walls. A grey of 200 blocks the fill at 220, but at
  // 40 and 128 it is passed through, so the region reaches the page edge.
  const std::pair<int, FillStatus> cases[] = {
      {40, FillStatus::open_region},
      {128, FillStatus::open_region},
      {220, FillStatus::filled},
  };
  for (const auto& [threshold, status] : cases) {
    EXPECT_EQ(veridraft::fill_area_outline(bitmap.image(), {10, 10}, 1, threshold).status, status) << threshold;
  }
  // Thresholds are clamped into the range 1 to 254.
  EXPECT_EQ(veridraft::clamp_fill_threshold(0), 1);
  EXPECT_EQ(veridraft::clamp_fill_threshold(400), 254);
  // Clamped to 254: white (255) stays passable however high the slider is pushed.
  Bitmap walls{40, 30};
  walls.wall(5, 5, 34, 24);
  EXPECT_EQ(veridraft::fill_area_outline(walls.image(), {10, 10}, 1, 1000).status, FillStatus::filled);
}

TEST(AreaFill, TransparentPixelsAreWalls) {
  Bitmap bitmap{40, 30};
  // A white pixel still counts as a wall when nearly transparent, so this faint ring closes the
  // room.
  bitmap.wall(5, 5, 34, 24, 255, 7);  // white but almost fully transparent
  EXPECT_EQ(veridraft::fill_area_outline(bitmap.image(), {10, 10}, 1, 128).status, FillStatus::filled);
}

TEST(AreaFill, RegionsAboveThePixelCapAreTooLarge) {
  Bitmap bitmap{2100, 2000};
  // The test requires only that the reported count reaches the cap, not that it equals the full
  // enclosed area.
  bitmap.wall(0, 0, 2099, 1999);  // 2098 × 1998 = 4,191,804 enclosed pixels
  const auto over = veridraft::fill_area_outline(bitmap.image(), {100, 100}, 1, 128);
  EXPECT_EQ(over.status, FillStatus::region_too_large);
  EXPECT_GE(over.filled_pixels, veridraft::kFillPixelCap);

  // The outer walls stay, and the upper room of 2098 × 999 = 2,095,902 pixels is under the cap, so
  // the fill completes with the exact count.
  bitmap.wall(0, 1000, 2099, 1999);  // split: the upper room is 2098 × 999
  const auto under = veridraft::fill_area_outline(bitmap.image(), {100, 100}, 1, 128);
  EXPECT_EQ(under.status, FillStatus::filled);
  EXPECT_EQ(under.filled_pixels, 2098 * 999);
}

TEST(TraceOutline, WalksTheBoundaryClockwiseFromTheTopLeftPixel) {
  veridraft::FillMask mask{5, 5};
  // Each set_run call marks an inclusive index range in the row-major mask: columns 1 to 3 of rows
  // 1 to 3, a 3 by 3 block.
  for (int y = 1; y <= 3; ++y) mask.set_run(static_cast<std::size_t>(y) * 5 + 1, static_cast<std::size_t>(y) * 5 + 3);
  // These are the eight boundary pixels, clockwise from (1, 1); the centre (2, 2) is interior and
  // never visited.
  const std::vector<PagePoint> expected{{1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}, {2, 3}, {1, 3}, {1, 2}};
  EXPECT_EQ(veridraft::trace_outline(mask, {1, 1, 3, 3}), expected);
  // A mask with nothing set yields no outline.
  EXPECT_TRUE(veridraft::trace_outline(veridraft::FillMask{5, 5}, {0, 0, 4, 4}).empty());
}

TEST(SimplifyRing, KeepsCornersAndDropsPointsWithinTolerance) {
  std::vector<PagePoint> ring;
  // The top edge zigzags between y 0 and 1, well inside the 1.5 tolerance, so only the four
  // corners survive.
  for (int x = 0; x < 100; ++x) ring.push_back({static_cast<double>(x), x % 2 == 0 ? 0.0 : 1.0});  // jagged top
  for (int y = 0; y < 50; ++y) ring.push_back({100, static_cast<double>(y)});
  for (int x = 100; x > 0; --x) ring.push_back({static_cast<double>(x), 50});
  for (int y = 50; y > 0; --y) ring.push_back({0, static_cast<double>(y)});
  const auto simplified = veridraft::simplify_ring(ring, 1.5);
  EXPECT_EQ(sorted(simplified), sorted({{0, 0}, {100, 0}, {100, 50}, {0, 50}}));

  const std::vector<PagePoint> triangle{{0, 0}, {10, 0}, {0, 10}};
  // A three-point ring is returned unchanged whatever the tolerance.
  EXPECT_EQ(veridraft::simplify_ring(triangle, 100), triangle);
  // Everything within tolerance would leave fewer than 3 points: the ring stays as traced.
  const std::vector<PagePoint> sliver{{0, 0}, {10, 0}, {20, 0.5}, {10, 1}};
  EXPECT_EQ(veridraft::simplify_ring(sliver, 5), sliver);
}

}  // namespace
