/*
 * Tests snapping the pointer to drawn content. Pixels darker than a threshold and not transparent
 * count as ink. Each ink pixel is classified by which of its eight neighbour directions hold ink,
 * and nearby candidates are ranked by kind and distance. The Canvas helper paints black ink onto
 * an opaque white RGBA buffer, either from an ASCII picture or pixel by pixel.
 */
#include "veridraft/content_snap.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace veridraft {
namespace {

// A white canvas with black ink wherever the picture has '#'.
struct Canvas {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  // Width comes from the first row, so every row of the picture must be as long.
  explicit Canvas(const std::vector<std::string>& rows)
      : width(static_cast<int>(rows[0].size())), height(static_cast<int>(rows.size())) {
    rgba.assign(static_cast<std::size_t>(width * height * 4), 255);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#') paint(x, y);
      }
    }
  }

  Canvas(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w * h * 4), 255) {}

  void paint(int x, int y) {
    // Only the colour channels go black; alpha stays 255 from the fill.
    auto* p = &rgba[static_cast<std::size_t>((y * width + x) * 4)];
    p[0] = p[1] = p[2] = 0;
  }

  RgbaView view() const { return {rgba.data(), width, height}; }
};

TEST(ContentSnap, ClassifiesPixelsByTheShapeAroundThem) {
  const Canvas c({
      ".........",
      "..#####..",
      "..#......",
      "..#......",
      "#########",
      "..#......",
      "..#......",
      "..#......",
      "..#......",
      ".........",
  });
  struct Case {
    int x, y;
    ContentSnapKind kind;
  };
  // On this picture, ink on two opposite sides makes an edge and ink on one side makes an
  // endpoint. Two sides at a right angle make a corner, and the four arms at (2, 4) make an
  // intersection.
  const Case cases[] = {
      {4, 1, ContentSnapKind::edge},          // middle of a horizontal stroke
      {6, 1, ContentSnapKind::endpoint},      // its free end
      {2, 1, ContentSnapKind::corner},        // where it turns down
      {2, 4, ContentSnapKind::intersection},  // where the strokes cross
      {2, 8, ContentSnapKind::endpoint},      // the lower free end
  };
  for (const auto& k : cases) {
    EXPECT_EQ(classify_ink_pixel(c.view(), k.x, k.y, 128), k.kind) << k.x << "," << k.y;
  }
}

TEST(ContentSnap, DirectionRunsDecideTheKind) {
  struct Case {
    std::uint8_t bits;
    ContentSnapKind kind;
  };
  // Bit 0 is east and each following bit turns 45°, so bit 2 is south and bit 4 west. Adjacent set
  // bits form one run, so 0b111 is a single run and reads as a corner. All eight bits are one run
  // around a solid area and read as an edge.
  const Case cases[] = {
      {0b00010001, ContentSnapKind::edge},          // east and west: opposite runs
      {0b00000101, ContentSnapKind::corner},        // east and south: 90° apart
      {0b01010101, ContentSnapKind::intersection},  // four runs
      {0b00000001, ContentSnapKind::endpoint},     {0b00000111, ContentSnapKind::corner},  // one run of three
      {0b11111111, ContentSnapKind::edge},                                                 // inside a solid area
  };
  for (const auto& k : cases) EXPECT_EQ(classify_directions(k.bits), k.kind) << int(k.bits);
}

TEST(ContentSnap, PriorityGivesWayOnlyToAMuchNearerCandidate) {
  // An intersection outranks an edge: at 6 it still beats an edge at 1, but at 10 the edge at 4 is
  // taken. An empty list gives no snap.
  const auto hit = [](ContentSnapKind kind, double d) { return ContentSnapHit{kind, d, 0, d}; };
  EXPECT_EQ(choose_content_snap({hit(ContentSnapKind::edge, 1), hit(ContentSnapKind::intersection, 6)})->kind,
            ContentSnapKind::intersection);
  EXPECT_EQ(choose_content_snap({hit(ContentSnapKind::edge, 4), hit(ContentSnapKind::intersection, 10)})->kind,
            ContentSnapKind::edge);
  // Between a corner at 7 and an endpoint at 3, the nearer one at 3 is chosen.
  EXPECT_EQ(choose_content_snap({hit(ContentSnapKind::corner, 7), hit(ContentSnapKind::endpoint, 3)})->distance, 3);
  EXPECT_FALSE(choose_content_snap({}).has_value());
}

TEST(ContentSnap, FindsTheCrossingNearThePointer) {
  Canvas c(60, 60);
  for (int i = 0; i < 60; ++i) {
    c.paint(i, 30);
    c.paint(30, i);
  }
  // The pointer is 4 pixels from the line at x = 30 and 1 pixel from the one at y = 30. The hit is
  // the crossing pixel, reported at its centre (30.5, 30.5).
  const auto hit = content_snap(c.view(), {34.5, 31.5, kContentSnapRadius, 128});
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->kind, ContentSnapKind::intersection);
  EXPECT_DOUBLE_EQ(hit->x, 30.5);
  EXPECT_DOUBLE_EQ(hit->y, 30.5);
}

TEST(ContentSnap, IgnoresFaintTransparentAndFarPixels) {
  Canvas c(40, 40);
  c.paint(5, 5);
  auto* faint = &c.rgba[static_cast<std::size_t>((20 * 40 + 20) * 4)];
  faint[0] = faint[1] = faint[2] = 200;
  auto* clear = &c.rgba[static_cast<std::size_t>((21 * 40 + 21) * 4)];
  clear[0] = clear[1] = clear[2] = 0;
  clear[3] = 4;
  // At threshold 128 the grey 200 pixel is not ink, the black pixel with alpha 4 is ignored, and
  // the ink at (5, 5) is about 22 pixels away, beyond radius 12. Raising the threshold to 210
  // makes the grey count.
  EXPECT_FALSE(content_snap(c.view(), {20.5, 20.5, 12, 128}).has_value());
  EXPECT_TRUE(content_snap(c.view(), {20.5, 20.5, 12, 210}).has_value());
  // An empty view has no pixels and never snaps.
  EXPECT_FALSE(content_snap(RgbaView{}, {0, 0, 12, 128}).has_value());
}

TEST(ContentSnap, StaysInsideTheViewAtItsEdges) {
  Canvas c(3, 3);
  c.paint(0, 0);
  c.paint(1, 0);
  // The radius reaches past every side of the 3 by 3 view. Each ink pixel has ink on only one
  // side, so the snap is an endpoint.
  const auto hit = content_snap(c.view(), {0, 0, 12, 128});
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->kind, ContentSnapKind::endpoint);
}

}  // namespace
}  // namespace veridraft
