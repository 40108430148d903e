/*
 * Tests compare_pixels, which classifies each pixel of two RGBA rasters of the same size as ink or
 * not. It counts pixels added, removed and unchanged, and can also paint a colour overlay. Raster
 * is a small test image that starts white and opaque, with set writing one grey level and alpha.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "veridraft/pixel_compare.hpp"

namespace {

using veridraft::RgbaView;

struct Raster {
  int width;
  int height;
  std::vector<std::uint8_t> pixels;

  // Four bytes per pixel, all 255: white and fully opaque, so no pixel starts as ink.
  Raster(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w * h * 4), 255) {}
  void set(int x, int y, std::uint8_t grey, std::uint8_t alpha = 255) {
    // Rows run top to bottom with 4 × width bytes each, so pixel (x,y) starts at byte (y × width +
    // x) × 4.
    std::uint8_t* p = &pixels[static_cast<std::size_t>((y * width + x) * 4)];
    p[0] = p[1] = p[2] = grey;
    p[3] = alpha;
  }
  RgbaView view() const { return {pixels.data(), width, height}; }
};

TEST(PixelCompare, IdenticalAndInklessPagesChangeNothing) {
  Raster page(20, 10);
  for (int x = 0; x < 20; ++x) page.set(x, 5, 0);
  // The same raster on both sides makes all 20 ink pixels unchanged.
  const auto same = veridraft::compare_pixels(page.view(), page.view(), 160, nullptr);
  EXPECT_EQ(same.counts.unchanged, 20u);
  EXPECT_EQ(same.counts.added + same.counts.removed, 0u);
  // change_ratio divides changed ink pixels by all ink pixels; in the moved-line test that is 20
  // of 21.
  EXPECT_EQ(same.counts.change_ratio, 0);

  const Raster blank(20, 10);
  const auto none = veridraft::compare_pixels(blank.view(), blank.view(), 160, nullptr);
  EXPECT_TRUE(none.error.empty());
  EXPECT_EQ(none.counts.change_ratio, 0);  // no ink: no division
}

TEST(PixelCompare, InkIsAlphaAtLeastEightAndLumaAtMostTheThreshold) {
  struct Case {
    std::uint8_t grey;
    std::uint8_t alpha;
    int threshold;
    bool ink;
  };
  // Grey 160 at threshold 160 is ink and 161 is not; alpha 7 is not ink and 8 is. Raising or
  // lowering the threshold moves the grey cutoff.
  const Case cases[] = {{160, 255, 160, true}, {161, 255, 160, false}, {0, 7, 160, false},
                        {0, 8, 160, true},     {200, 255, 220, true},  {90, 255, 80, false}};
  for (const Case& c : cases) {
    Raster blank(1, 1);
    Raster inked(1, 1);
    inked.set(0, 0, c.grey, c.alpha);
    const auto result = veridraft::compare_pixels(blank.view(), inked.view(), c.threshold, nullptr);
    EXPECT_EQ(result.counts.added, c.ink ? 1u : 0u) << int{c.grey} << "/" << int{c.alpha};
  }
}

TEST(PixelCompare, AMovedLineGivesKnownCountsAndColours) {
  // A 10-pixel line moved down by one row, overlapping nowhere; one extra pixel stays in both.
  Raster before(10, 4);
  Raster after(10, 4);
  for (int x = 0; x < 10; ++x) {
    before.set(x, 1, 0);
    after.set(x, 2, 0);
  }
  before.set(0, 3, 0);
  after.set(0, 3, 0);
  // The overlay starts as all 1s, so any byte left unwritten would show; pixels with no ink become
  // transparent zeros, as at (5,0).
  std::vector<std::uint8_t> overlay(10 * 4 * 4, 1);
  const auto result = veridraft::compare_pixels(before.view(), after.view(), 160, overlay.data());
  EXPECT_EQ(result.counts.removed, 10u);
  EXPECT_EQ(result.counts.added, 10u);
  EXPECT_EQ(result.counts.unchanged, 1u);
  EXPECT_DOUBLE_EQ(result.counts.change_ratio, 20.0 / 21.0);
  const auto at = [&](int x, int y) {
    const std::uint8_t* p = &overlay[static_cast<std::size_t>((y * 10 + x) * 4)];
    return std::vector<int>{p[0], p[1], p[2], p[3]};
  };
  // In the default style removed ink is red, added ink blue, and shared ink grey at alpha 90.
  EXPECT_EQ(at(3, 1), (std::vector<int>{220, 38, 38, 255}));
  EXPECT_EQ(at(3, 2), (std::vector<int>{37, 99, 235, 255}));
  EXPECT_EQ(at(0, 3), (std::vector<int>{110, 110, 110, 90}));
  EXPECT_EQ(at(5, 0), (std::vector<int>{0, 0, 0, 0}));

  veridraft::compare_pixels(before.view(), after.view(), 160, overlay.data(), veridraft::CompareStyle::overlay);
  // The overlay style paints shared ink darker and fully opaque.
  EXPECT_EQ(at(0, 3), (std::vector<int>{40, 40, 40, 255}));
}

TEST(PixelCompare, RefusesRastersOfDifferentSizes) {
  const Raster a(4, 4);
  const Raster b(4, 5);
  std::vector<std::uint8_t> overlay(4 * 4 * 4, 7);
  EXPECT_EQ(veridraft::compare_pixels(a.view(), b.view(), 160, overlay.data()).error, "Rasters differ in size");
  // On a size mismatch the overlay buffer is left as it was.
  EXPECT_EQ(overlay[0], 7);
}

}  // namespace
