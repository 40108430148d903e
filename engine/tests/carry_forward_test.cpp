/*
 * Tests carrying annotations from a page of an old file to the matching page of a new one.
 * carry_transform compares the two page frames (media size, crop box and rotation) and yields
 * either a skip or a mapping that carry_point applies to each point. is_carried and carry_flag
 * then decide whether an annotation is copied and how the copy is flagged.
 */
#include <gtest/gtest.h>

#include <string>

#include "veridraft/carry_forward.hpp"

namespace {

using veridraft::CarryFlag;
using veridraft::CarryPageFrame;
using veridraft::PagePoint;

// A frame holds media width and height, four crop-box values and rotation in degrees; these two
// have zero crop and no rotation.
constexpr CarryPageFrame kA3{1190.55, 841.89, 0, 0, 0, 0, 0};
constexpr CarryPageFrame kA1{2383.94, 1683.78, 0, 0, 0, 0, 0};

TEST(CarryTransform, MapsThePointOfEachPagePairOrSkips) {
  struct Case {
    const char* name;
    CarryPageFrame from;
    CarryPageFrame to;
    PagePoint in;
    bool skip;
    PagePoint out;
    bool scaled;
  };
  // In the crop cases, a point moves through the media page: the old insets are added, the result
  // is scaled by the size ratio, and the new insets are subtracted. For example, (100 + 10) × 2 −
  // 20 = 200 across, and (100 + 20) × 2 − 40 = 200 down, the top insets being 400 − 380 and 800 −
  // 760. Rotations compare modulo 360 and a real change skips the page; an old page of zero size
  // keeps scale 1.
  const Case cases[] = {
      {"same page", kA3, kA3, {100, 200}, false, {100, 200}, false},
      {"A3 to A1 doubles", kA3, kA1, {100, 200}, false, {100 * 2383.94 / 1190.55, 200 * 1683.78 / 841.89}, true},
      {"A1 to A3 halves", kA1, kA3, {400, 400}, false, {400 * 1190.55 / 2383.94, 400 * 841.89 / 1683.78}, true},
      {"rotated 90 in the new file", kA3, {1190.55, 841.89, 0, 0, 0, 0, 90}, {1, 1}, true, {}, false},
      {"rotation 450 equals 90", {100, 50, 0, 0, 0, 0, 90}, {100, 50, 0, 0, 0, 0, 450}, {5, 6}, false, {5, 6}, false},
      {"-90 equals 270", {100, 50, 0, 0, 0, 0, -90}, {100, 50, 0, 0, 0, 0, 270}, {5, 6}, false, {5, 6}, false},
      // The new page crops 20 off the left and 30 off the top: the drawing stays where it was.
      {"crop box moved",
       {600, 400, 0, 0, 600, 400, 0},
       {600, 400, 20, 0, 580, 370, 0},
       {100, 100},
       false,
       {80, 70},
       false},
      {"crop on both pages, doubled media",
       {600, 400, 10, 10, 580, 380, 0},
       {1200, 800, 20, 20, 1160, 760, 0},
       {100, 100},
       false,
       {200, 200},
       true},
      // Turned 90°: the user-space bottom inset becomes the left inset.
      {"crop box of a turned page",
       {600, 400, 0, 0, 0, 0, 90},
       {600, 400, 5, 15, 595, 385, 90},
       {50, 50},
       false,
       {35, 45},
       false},
      {"old page of no size keeps the scale", {0, 0, 0, 0, 0, 0, 0}, kA3, {7, 8}, false, {7, 8}, false},
  };
  for (const Case& c : cases) {
    const auto transform = veridraft::carry_transform(c.from, c.to);
    EXPECT_EQ(transform.skip, c.skip) << c.name;
    if (c.skip) continue;
    const PagePoint out = veridraft::carry_point(transform, c.in);
    EXPECT_NEAR(out.x, c.out.x, 1e-9) << c.name;
    EXPECT_NEAR(out.y, c.out.y, 1e-9) << c.name;
    EXPECT_EQ(transform.scaled, c.scaled) << c.name;
  }
}

TEST(CarryForward, SkipsPresentIdsAndFlagsAsThePreviewSays) {
  // The transparent comparator lets the set be searched with string views without building a
  // string.
  const std::set<std::string, std::less<>> present{"a", "b"};
  const auto same = veridraft::carry_transform(kA3, kA3);
  const auto scaled = veridraft::carry_transform(kA3, kA1);
  const auto turned = veridraft::carry_transform(kA3, {1190.55, 841.89, 0, 0, 0, 0, 180});
  // An id already on the new page is not carried again, and a skipped transform carries nothing.
  EXPECT_FALSE(veridraft::is_carried(same, present, "a"));
  EXPECT_TRUE(veridraft::is_carried(same, present, "c"));
  EXPECT_FALSE(veridraft::is_carried(turned, present, "c"));

  // scale_adjusted appears for a scaled transform with 3 but not with 0, while a rotation change
  // is flagged even with 0.
  EXPECT_EQ(veridraft::carry_flag(same, 3), CarryFlag::none);
  EXPECT_EQ(veridraft::carry_flag(scaled, 3), CarryFlag::scale_adjusted);
  EXPECT_EQ(veridraft::carry_flag(scaled, 0), CarryFlag::none);
  EXPECT_EQ(veridraft::carry_flag(turned, 0), CarryFlag::rotation_mismatch);
  EXPECT_EQ(veridraft::carry_flag_name(CarryFlag::scale_adjusted), "scale-adjusted");
  EXPECT_EQ(veridraft::carry_flag_name(CarryFlag::rotation_mismatch), "rotation-mismatch");
  // A size change below the tolerance is no scale change.
  EXPECT_FALSE(veridraft::carry_transform(kA3, {1190.5505, 841.89, 0, 0, 0, 0, 0}).scaled);
}

}  // namespace
