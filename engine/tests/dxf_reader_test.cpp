/*
 * Exercises the DXF pipeline. read_dxf parses group-code text into a DxfDrawing, or into an error
 * that names the line. expand_dxf places block contents through every insert into flat shape,
 * loop, point and text arrays. dxf_bounds picks the drawing extents and dxf_page_scale picks a
 * plot scale. Fixtures are built from group code / value pairs by small helpers, and placed_shapes
 * turns the flat arrays back into nested point lists so tests can compare geometry directly.
 */
#include "veridraft/dxf_reader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace veridraft {
namespace {

using Pairs = std::vector<std::pair<int, std::string>>;

// Joins group code / value pairs into DXF text with CR LF line ends, as AutoCAD writes it.
std::string dxf(const Pairs& pairs) {
  std::string text;
  // Each pair becomes two lines, the code and then its value. Nothing checks that a value suits
  // its code, so tests can feed bad values.
  for (const auto& [code, value] : pairs) text += std::to_string(code) + "\r\n" + value + "\r\n";
  return text;
}

std::string section(const std::string& name, const Pairs& body) {
  // Wraps a body between SECTION with its group 2 name and ENDSEC. No EOF is added, so several
  // sections can be joined in a row.
  return dxf({{0, "SECTION"}, {2, name}}) + dxf(body) + dxf({{0, "ENDSEC"}});
}

// A complete file with only an ENTITIES section, closed by EOF.
std::string entities(const Pairs& body) { return section("ENTITIES", body) + dxf({{0, "EOF"}}); }

// A block definition with its base point.
Pairs block(const std::string& name, double base_x, double base_y, const Pairs& body) {
  // Groups 10 and 20 carry the base point, on layer 0 with flags 70 = 0. std::to_string writes six
  // decimals, so 5 becomes "5.000000".
  Pairs out{{0, "BLOCK"}, {8, "0"}, {2, name}, {70, "0"}, {10, std::to_string(base_x)}, {20, std::to_string(base_y)}};
  out.insert(out.end(), body.begin(), body.end());
  out.push_back({0, "ENDBLK"});
  return out;
}

Pairs line(double x1, double y1, double x2, double y2, const std::string& layer = "0") {
  return {{0, "LINE"},
          {8, layer},
          {10, std::to_string(x1)},
          {20, std::to_string(y1)},
          {11, std::to_string(x2)},
          {21, std::to_string(y2)}};
}

// Joins pair lists in the order given, so that several entities can share one body.
Pairs join(std::initializer_list<Pairs> parts) {
  Pairs out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A HEADER with $ACADVER and the $EXTMIN / $EXTMAX points. The values are strings so that a test
// can pass an invalid number such as "x".
std::string header(const std::string& min_x, const std::string& min_y, const std::string& max_x,
                   const std::string& max_y) {
  return section("HEADER", {{9, "$ACADVER"},
                            {1, "AC1015"},
                            {9, "$EXTMIN"},
                            {10, min_x},
                            {20, min_y},
                            {30, "0"},
                            {9, "$EXTMAX"},
                            {10, max_x},
                            {20, max_y},
                            {30, "0"}});
}

// A failure is reported through EXPECT so the test goes on. An empty DxfDrawing comes back in that
// case, so later checks fail instead of reading an empty optional.
DxfDrawing read_ok(const std::string& text) {
  auto result = read_dxf(text);
  EXPECT_EQ(result.error, "");
  EXPECT_TRUE(result.drawing.has_value());
  return result.drawing.value_or(DxfDrawing{});
}

// The placed shapes as point lists, rounded to 1e-6 so that trigonometry noise does not matter.
struct Placed {
  // One point list for each loop of the shape, in loop order.
  std::vector<std::vector<DxfPoint>> loops;
  DxfFill fill;
  bool closed;
  // Index into drawing.styles.
  std::uint32_t style;
};

std::vector<Placed> placed_shapes(const DxfDrawing& drawing) {
  const auto expanded = expand_dxf(drawing);
  std::vector<Placed> out;
  // Adding 0.0 turns a rounded -0.0 into +0.0.
  const auto tidy = [](double v) { return std::round(v * 1e6) / 1e6 + 0.0; };
  for (const auto& shape : expanded.shapes) {
    Placed p{{}, shape.fill, shape.closed, shape.style};
    // A shape owns loop_count loops in a row from first_loop, and each loop owns point_count
    // points in a row from first_point, in the expanded arrays.
    for (std::uint32_t l = 0; l < shape.loop_count; ++l) {
      const auto& loop = expanded.loops[shape.first_loop + l];
      std::vector<DxfPoint> points;
      for (std::uint32_t i = 0; i < loop.point_count; ++i) {
        const auto& q = expanded.points[loop.first_point + i];
        points.push_back(DxfPoint{tidy(q.x), tidy(q.y)});
      }
      p.loops.push_back(std::move(points));
    }
    out.push_back(std::move(p));
  }
  return out;
}

void expect_point(DxfPoint actual, DxfPoint expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-6) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-6) << what;
}

TEST(DxfReader, MalformedInputGivesAnErrorNamingTheLine) {
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"0\nSECTION\nabc\nENTITIES\n", "line 3: group code expected, found 'abc'"},
      {"0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1,5\n", "line 8: invalid number '1,5' for group code 10"},
      {"0\nSECTION\n2\n", "line 3: group code 2 has no value"},
      {header("x", "0", "1", "1"), "line 12: invalid number 'x' for $EXTMIN"},
      {std::string("\x00\xff\xfe", 3), "line 1: group code expected, found '" + std::string("\x00\xff\xfe", 3) + "'"},
  };
  for (const auto& c : cases) {
    const auto result = read_dxf(c.text);
    // Every error comes with no drawing.
    EXPECT_FALSE(result.drawing.has_value());
    EXPECT_EQ(result.error, c.error);
  }
}

TEST(DxfReader, EmptyTextHasNoResultAndTruncatedEntitiesNeverCrash) {
  // Empty text gives no drawing, whitespace alone gives no error, and a lone UTF-8 byte order mark
  // gives no drawing.
  EXPECT_FALSE(read_dxf("").drawing.has_value());
  EXPECT_EQ(read_dxf(" \r\n\n").error, "");
  EXPECT_FALSE(read_dxf("\xEF\xBB\xBF").drawing.has_value());
  // Entities cut short: a line without its end, a polyline without SEQEND, no ENDSEC/EOF.
  const auto drawing = read_ok(
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1\n0\nPOLYLINE\n70\n1\n0\nVERTEX\n10\n3\n20\n0\n0\nVERTEX\n10\n4\n20\n4"
      "\n");
  // The LINE lacks its 11/21 end point and is dropped. The POLYLINE has flag 70 = 1, so it is
  // closed, and it keeps both VERTEX points even without SEQEND, ENDSEC or EOF.
  const auto shapes = placed_shapes(drawing);
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_TRUE(shapes[0].closed);
  EXPECT_EQ(shapes[0].loops[0].size(), 2u);
}

TEST(DxfReader, NumbersInPlainAndExponentForms) {
  // A leading dot, an exponent with a sign and a 20-digit integer part must all parse; the last is
  // compared only to double precision.
  const auto shapes = placed_shapes(
      read_ok(entities({{0, "LINE"}, {10, "-0.125"}, {20, "1.5E+3"}, {11, ".5"}, {21, "12345678901234567890.5"}})));
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_DOUBLE_EQ(shapes[0].loops[0][0].x, -0.125);
  EXPECT_DOUBLE_EQ(shapes[0].loops[0][0].y, 1500);
  EXPECT_DOUBLE_EQ(shapes[0].loops[0][1].y, 12345678901234567890.5);
}

// Each fixture is a small drawing as a design office's program would write it; the expectations
// are the placed strokes and text runs the page is drawn from.
TEST(DxfReader, InsertsPlaceSharedBlocksWithTheirTransforms) {
  // Inside TABLE, LEG is placed at (2,0), scaled by 2 and turned 90°. BASED has base point (5,5)
  // and a line starting on it. QUARTER is a radius-1 arc from 0° to 90°.
  const auto blocks = section(
      "BLOCKS",
      join({block("LEG", 0, 0, line(0, 0, 1, 0)),
            block("TABLE", 0, 0,
                  {{0, "INSERT"}, {8, "0"}, {2, "LEG"}, {10, "2"}, {20, "0"}, {41, "2"}, {42, "2"}, {50, "90"}}),
            block("BASED", 5, 5, line(5, 5, 6, 5)),
            block("QUARTER", 0, 0, {{0, "ARC"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "1"}, {50, "0"}, {51, "90"}})}));
  // Model space holds four inserts: TABLE tripled at (10,10), BASED at the origin, QUARTER
  // mirrored by x scale −1 at (10,0), and LEG as an array from (0,100). The array has 70 = 2
  // columns and 71 = 3 rows, with 44 and 45 giving the column and row spacing.
  const auto model = section(
      "ENTITIES", {{0, "INSERT"},  {8, "0"},    {2, "TABLE"}, {10, "10"}, {20, "10"},    {41, "3"},     {42, "3"},
                   {0, "INSERT"},  {8, "0"},    {2, "BASED"}, {10, "0"},  {20, "0"},     {0, "INSERT"}, {8, "0"},
                   {2, "QUARTER"}, {10, "10"},  {20, "0"},    {41, "-1"}, {0, "INSERT"}, {8, "0"},      {2, "LEG"},
                   {10, "0"},      {20, "100"}, {70, "2"},    {71, "3"},  {44, "10"},    {45, "20"}});
  const auto drawing = read_ok(blocks + model + dxf({{0, "EOF"}}));
  // Block geometry is held once, whatever the number of placements.
  ASSERT_EQ(drawing.blocks.size(), 5u);
  // Index 0 is model space. Its four inserts are held as nine because the 2 × 3 array is stored as
  // six placements. LEG, defined first, sits at index 1 with its single line.
  EXPECT_EQ(drawing.blocks[1].shapes.size(), 1u);
  EXPECT_EQ(drawing.blocks[0].inserts.size(), 1u + 1u + 1u + 6u);

  const auto shapes = placed_shapes(drawing);
  // Nine strokes in insert order: TABLE's LEG, BASED's line, the arc and the six array copies.
  ASSERT_EQ(shapes.size(), 9u);
  // LEG turned 90° and doubled at (2,0) inside TABLE, tripled at (10,10): (16,10)–(16,16).
  expect_point(shapes[0].loops[0].front(), {16, 10}, "nested start");
  expect_point(shapes[0].loops[0].back(), {16, 16}, "nested end");
  // The base point (5,5) lands on the insertion point.
  expect_point(shapes[1].loops[0].front(), {0, 0}, "base start");
  expect_point(shapes[1].loops[0].back(), {1, 0}, "base end");
  // The upper-right quarter mirrored in x becomes the upper-left one around (10,0).
  const auto& arc = shapes[2].loops[0];
  // Angle 0 gives (1,0), which mirrors to (−1,0) and shifts to (9,0). Angle 90 gives (0,1), which
  // ends at (10,1).
  expect_point(arc.front(), {9, 0}, "mirrored arc start");
  expect_point(arc.back(), {10, 1}, "mirrored arc end");
  // Every flattened point must stay left of x = 10 and on or above y = 0, so the mirrored arc
  // still covers only the upper-left quarter.
  for (const auto& p : arc) {
    EXPECT_LE(p.x, 10 + 1e-9);
    EXPECT_GE(p.y, -1e-9);
  }
  // A 2 × 3 array: columns 10 apart, rows 20 apart.
  std::vector<std::pair<double, double>> origins;
  // Shapes 3 to 8 are the array copies, and each copy's first point is its placement. The expected
  // order runs along a row before moving up to the next.
  for (std::size_t i = 3; i < 9; ++i) origins.emplace_back(shapes[i].loops[0][0].x, shapes[i].loops[0][0].y);
  EXPECT_EQ(origins,
            (std::vector<std::pair<double, double>>{{0, 100}, {10, 100}, {0, 120}, {10, 120}, {0, 140}, {10, 140}}));
}

TEST(DxfReader, BlockCyclesAndUnknownBlocksAreDropped) {
  const auto blocks = section("BLOCKS", join({block("A", 0, 0, join({line(0, 0, 1, 1), {{0, "INSERT"}, {2, "B"}}})),
                                              block("B", 0, 0, {{0, "INSERT"}, {2, "A"}})}));
  const auto drawing =
      read_ok(blocks + entities({{0, "INSERT"}, {2, "A"}, {10, "0"}, {20, "0"}, {0, "INSERT"}, {2, "MISSING"}}));
  // The insert of MISSING names no defined block and is not kept, so model space holds one insert.
  EXPECT_EQ(drawing.blocks[0].inserts.size(), 1u);
  // A's line is placed once, so B's insert back into A adds nothing.
  EXPECT_EQ(placed_shapes(drawing).size(), 1u);
}

TEST(DxfReader, TextAndMtextBecomeRunsWithTheirPlacement) {
  const auto blocks =
      section("BLOCKS",
              block("DOOR", 0, 0,
                    join({line(0, 0, 900, 0), {{0, "ATTDEF"}, {2, "NO"}, {1, "?"}, {10, "0"}, {20, "0"}, {40, "1"}}})));
  // DOOR holds a 900-long line and an ATTDEF, which is only a template for attributes.
  const auto drawing =
      read_ok(blocks + entities({
                           {0, "TEXT"},
                           {8, "0"},
                           {10, "1"},
                           {20, "2"},
                           {40, "2.5"},
                           {1, "%%c100 %%d %%p1"},
                           {0, "TEXT"},
                           {8, "0"},
                           {10, "0"},
                           {20, "0"},
                           {11, "50"},
                           {21, "60"},
                           {40, "3"},
                           {50, "90"},
                           {72, "1"},
                           {73, "2"},
                           {1, "축척 1:100"},
                           // Middle-centre MTEXT with a font switch, a stacked fraction and a paragraph break.
                           {0, "MTEXT"},
                           {8, "0"},
                           {10, "100"},
                           {20, "100"},
                           {40, "300"},
                           {71, "5"},
                           {3, "{\\fGulim|b0|i0;거실"},
                           {1, "}\\P침실 \\S1^2;\\~\\U+00B1"},
                           // A door with a visible and an invisible attribute.
                           {0, "INSERT"},
                           {8, "0"},
                           {66, "1"},
                           {2, "DOOR"},
                           {10, "1000"},
                           {20, "0"},
                           {0, "ATTRIB"},
                           {8, "0"},
                           {10, "1000"},
                           {20, "50"},
                           {40, "100"},
                           {1, "D-01"},
                           {2, "NO"},
                           {70, "0"},
                           {0, "ATTRIB"},
                           {8, "0"},
                           {10, "1000"},
                           {20, "50"},
                           {40, "100"},
                           {1, "hidden"},
                           {2, "X"},
                           {70, "1"},
                           {0, "SEQEND"},
                       }));
  const auto texts = expand_dxf(drawing).texts;
  // Five runs: the two TEXTs, the MTEXT split into two lines at \P, and the visible attribute. The
  // ATTDEF and the ATTRIB with flag 70 = 1 give no run.
  ASSERT_EQ(texts.size(), 5u);
  // The %%c, %%d and %%p codes become ⌀, ° and ±.
  EXPECT_EQ(texts[0].text, "⌀100 ° ±1");
  expect_point(texts[0].position, {1, 2}, "left text");
  EXPECT_EQ(texts[1].text, "축척 1:100");
  expect_point(texts[1].position, {50, 60}, "aligned text sits on its second point");
  EXPECT_EQ(texts[1].align, DxfTextAlign::Center);
  // Groups 72 = 1 and 73 = 2 choose centred horizontal alignment and a middle baseline.
  EXPECT_EQ(texts[1].baseline, DxfTextBaseline::Middle);
  EXPECT_DOUBLE_EQ(texts[1].rotation, 90);
  EXPECT_EQ(texts[2].text, "거실");
  // Group 3 text comes before group 1, so the font switch opened in the first chunk closes in the
  // second. The braces and font code vanish, \S1^2; becomes 1/2, \~ becomes a space and \U+00B1
  // becomes ±.
  EXPECT_EQ(texts[3].text, "침실 1/2 ±");
  EXPECT_EQ(texts[2].align, DxfTextAlign::Center);
  // Two lines 500 apart (5/3 of the height), centred on the insertion point: the block is
  // 300 + 500 high, so the first baseline is 400 − 300 above it.
  expect_point(texts[2].position, {100, 200}, "first mtext line");
  expect_point(texts[3].position, {100, -300}, "second mtext line");
  EXPECT_EQ(texts[4].text, "D-01");
}

TEST(DxfReader, HatchesSolidsAndCurvesAreFilledOrFlattened) {
  // The first hatch path has bit 2 set in its group 92 flags, so its four vertices follow
  // directly. The second path lacks that bit and lists four line edges (72 = 1), each by its start
  // and end.
  const auto drawing = read_ok(entities({
      // A patterned hatch: an outer polyline square with a square island given as line edges.
      {0, "HATCH"},
      {8, "0"},
      {10, "0"},
      {20, "0"},
      {2, "ANSI31"},
      {70, "0"},
      {71, "0"},
      {91, "2"},
      {92, "3"},
      {72, "0"},
      {73, "1"},
      {93, "4"},
      {10, "0"},
      {20, "0"},
      {10, "10"},
      {20, "0"},
      {10, "10"},
      {20, "10"},
      {10, "0"},
      {20, "10"},
      {97, "0"},
      {92, "16"},
      {93, "4"},
      {72, "1"},
      {10, "4"},
      {20, "4"},
      {11, "6"},
      {21, "4"},
      {72, "1"},
      {10, "6"},
      {20, "4"},
      {11, "6"},
      {21, "6"},
      {72, "1"},
      {10, "6"},
      {20, "6"},
      {11, "4"},
      {21, "6"},
      {72, "1"},
      {10, "4"},
      {20, "6"},
      {11, "4"},
      {21, "4"},
      {97, "0"},
      {75, "0"},
      {76, "1"},
      {98, "0"},
      // A SOLID's corners run 1, 2, 4, 3.
      {0, "SOLID"},
      {8, "0"},
      {10, "0"},
      {20, "0"},
      {11, "1"},
      {21, "0"},
      {12, "0"},
      {22, "1"},
      {13, "1"},
      {23, "1"},
      // A degree-1 spline is its control polygon; a full ellipse is closed.
      {0, "SPLINE"},
      {8, "0"},
      {70, "8"},
      {71, "1"},
      {72, "4"},
      {73, "2"},
      {40, "0"},
      {40, "0"},
      {40, "1"},
      {40, "1"},
      {10, "0"},
      {20, "0"},
      {10, "4"},
      {20, "2"},
      {0, "ELLIPSE"},
      {8, "0"},
      {10, "0"},
      {20, "0"},
      {11, "2"},
      {21, "0"},
      {40, "0.5"},
      {41, "0"},
      {42, "6.283185307179586"},
      // Open and closed polylines, the closed one with a half-circle bulge on its first segment.
      {0, "LWPOLYLINE"},
      {8, "0"},
      {90, "3"},
      {70, "0"},
      {10, "0"},
      {20, "0"},
      {10, "5"},
      {20, "0"},
      {10, "5"},
      {20, "5"},
      {0, "LWPOLYLINE"},
      {8, "0"},
      {90, "2"},
      {70, "1"},
      {10, "0"},
      {20, "0"},
      {42, "1"},
      {10, "2"},
      {20, "0"},
      {0, "POINT"},
      {8, "0"},
      {10, "99"},
      {20, "99"},
  }));
  const auto shapes = placed_shapes(drawing);
  // Six shapes: the POINT draws nothing.
  ASSERT_EQ(shapes.size(), 6u);
  EXPECT_EQ(shapes[0].fill, DxfFill::Pattern);
  ASSERT_EQ(shapes[0].loops.size(), 2u);
  EXPECT_EQ(shapes[0].loops[0].size(), 4u);
  EXPECT_EQ(shapes[0].loops[1].size(), 4u);  // joined edges share their ends
  expect_point(shapes[0].loops[1][2], {6, 6}, "island corner");
  EXPECT_EQ(shapes[1].fill, DxfFill::Solid);
  // The third outline corner comes from group 13, the fourth point given, so the quad does not
  // cross itself.
  expect_point(shapes[1].loops[0][2], {1, 1}, "solid third corner");
  EXPECT_EQ(shapes[2].loops[0].front().x, 0);
  expect_point(shapes[2].loops[0].back(), {4, 2}, "spline end");
  EXPECT_TRUE(shapes[3].closed);
  // A major axis of length 2 along x and a ratio of 0.5 give semi-axes 2 and 1, so every point
  // satisfies x²/4 + y² = 1.
  for (const auto& p : shapes[3].loops[0]) EXPECT_NEAR(p.x * p.x / 4 + p.y * p.y, 1, 1e-5);
  EXPECT_FALSE(shapes[4].closed);
  EXPECT_EQ(shapes[4].loops[0].size(), 3u);
  EXPECT_TRUE(shapes[5].closed);
  // The bulge bows the first segment below the chord (counter-clockwise from (0,0) to (2,0)).
  const auto& bowed = shapes[5].loops[0];
  // For a half circle, the middle flattened point is the chord midpoint (1,0) moved down by the
  // radius, 1.
  expect_point(bowed[bowed.size() / 2], {1, -1}, "half-circle bulge midpoint");
  expect_point(bowed.back(), {2, 0}, "bulge end");
}

TEST(DxfReader, DimensionsAreDrawnThroughTheirBlock) {
  const auto blocks = section(
      "BLOCKS",
      block("*D1", 0, 0,
            join({line(0, 0, 3000, 0), {{0, "TEXT"}, {8, "0"}, {10, "1500"}, {20, "50"}, {40, "100"}, {1, "3000"}}})));
  // A DIMENSION adds only the contents of the block named in group 2, so its line and its TEXT
  // each appear once.
  const auto drawing = read_ok(blocks + entities({{0, "DIMENSION"}, {8, "0"}, {2, "*D1"}, {10, "0"}, {20, "0"}}));
  const auto expanded = expand_dxf(drawing);
  ASSERT_EQ(expanded.shapes.size(), 1u);
  ASSERT_EQ(expanded.texts.size(), 1u);
  EXPECT_EQ(expanded.texts[0].text, "3000");
}

TEST(DxfReader, LayersColoursLinetypesAndPaperSpace) {
  // Layer WALL uses colour index 5, the DASHED linetype and lineweight 50 in hundredths of a
  // millimetre. OFF has a negative colour and FROZEN has flag bit 1 set.
  const auto tables = section(
      "TABLES", {{0, "TABLE"},  {2, "LTYPE"},  {0, "LTYPE"}, {2, "DASHED"}, {73, "2"},    {40, "0.75"}, {49, "0.5"},
                 {49, "-0.25"}, {0, "ENDTAB"}, {0, "TABLE"}, {2, "LAYER"},  {0, "LAYER"}, {2, "WALL"},  {70, "0"},
                 {62, "5"},     {6, "DASHED"}, {370, "50"},  {0, "LAYER"},  {2, "OFF"},   {70, "0"},    {62, "-1"},
                 {0, "LAYER"},  {2, "FROZEN"}, {70, "1"},    {62, "1"},     {0, "ENDTAB"}});
  // $INSUNITS 6 is metres, hence mm_per_unit 1000. $LTSCALE 2 doubles the DASHED pattern from 0.5,
  // −0.25 to 1, −0.5.
  const auto head = section("HEADER", {{9, "$LTSCALE"}, {40, "2"}, {9, "$INSUNITS"}, {70, "6"}});
  const auto blocks =
      section("BLOCKS",
              block("B", 0, 0, join({{{0, "LINE"}, {8, "0"}, {62, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}}})));
  auto body = join({line(0, 0, 1, 0, "WALL"),
                    line(0, 0, 1, 0, "OFF"),
                    line(0, 0, 1, 0, "FROZEN"),
                    {{0, "LINE"}, {8, "0"}, {62, "1"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}},
                    {{0, "LINE"}, {8, "0"}, {62, "7"}, {420, "16744448"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}},
                    {{0, "LINE"}, {8, "0"}, {62, "7"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}},
                    {{0, "LINE"}, {8, "0"}, {67, "1"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}},
                    {{0, "INSERT"}, {8, "0"}, {62, "3"}, {2, "B"}, {10, "0"}, {20, "0"}}});
  const auto drawing = read_ok(head + tables + blocks + entities(body));
  EXPECT_EQ(drawing.insunits, 6);
  EXPECT_DOUBLE_EQ(drawing.mm_per_unit, 1000);
  const auto shapes = placed_shapes(drawing);
  // The five kept shapes are the WALL line, the three coloured lines on layer 0 and B's line.
  ASSERT_EQ(shapes.size(), 5u);  // off, frozen and paper-space lines left out
  // Each placed shape's style indexes drawing.styles.
  const auto style = [&](std::size_t i) { return drawing.styles[shapes[i].style]; };
  EXPECT_EQ(style(0).color, 0x0000FF);
  EXPECT_DOUBLE_EQ(style(0).weight_mm, 0.5);
  EXPECT_EQ(style(0).dash, (std::vector<double>{1, -0.5}));
  EXPECT_EQ(style(1).color, 0xFF0000);
  EXPECT_EQ(style(2).color, 0xFF8000);  // true colour wins over the index
  EXPECT_EQ(style(3).color, 0x000000);  // index 7 is black on white paper
  EXPECT_TRUE(style(3).dash.empty());
  EXPECT_DOUBLE_EQ(style(3).weight_mm, kDxfDefaultWeight);
  // B's line has colour 0, ByBlock, so it keeps the kDxfByBlock marker. The insert's own style
  // carries index 3, green.
  EXPECT_EQ(style(4).color, kDxfByBlock);
  EXPECT_EQ(drawing.styles[drawing.blocks[0].inserts[0].style].color, 0x00FF00);
}

TEST(DxfBounds, HeaderExtentsWinWhenValidAndTouchingTheDrawing) {
  struct Case {
    std::string name;
    std::string text;
    DxfBounds expected;
  };
  const auto wall = entities(line(0, 0, 200, 100));
  // Without usable header extents, the box comes from the geometry plus a margin. Here the 200 ×
  // 100 wall grows by 10 and 5, and the radius-2 circle's 3..7 grows by the minimum of 1 to 2..8.
  // Header extents that miss every entity are ignored.
  const Case cases[] = {
      {"valid header", header("-10", "-5", "110", "95") + wall, {-10, -5, 110, 95}},
      {"degenerate header (0,0)-(0,0)", header("0", "0", "0", "0") + wall, {-10, -5, 210, 105}},
      {"empty-drawing header 1e20/-1e20", header("1e20", "1e20", "-1e20", "-1e20") + wall, {-10, -5, 210, 105}},
      {"stale header far from everything", header("5000", "5000", "6000", "6000") + wall, {-10, -5, 210, 105}},
      {"circle by centre ± radius, at least one unit of margin",
       entities({{0, "CIRCLE"}, {10, "5"}, {20, "5"}, {40, "2"}}),
       {2, 2, 8, 8}},
      {"only TEXT: its position",
       entities({{0, "TEXT"}, {10, "50"}, {20, "60"}, {40, "1"}, {1, "A"}}),
       {49, 59, 51, 61}},
      {"nothing at all", entities({}), {0, 0, 100, 100}},
  };
  for (const auto& c : cases) {
    const auto drawing = read_ok(c.text);
    const auto b = dxf_bounds(drawing);
    EXPECT_NEAR(b.min_x, c.expected.min_x, 1e-6) << c.name;
    EXPECT_NEAR(b.min_y, c.expected.min_y, 1e-6) << c.name;
    EXPECT_NEAR(b.max_x, c.expected.max_x, 1e-6) << c.name;
    EXPECT_NEAR(b.max_y, c.expected.max_y, 1e-6) << c.name;
  }
}

TEST(DxfBounds, ArcsRunCounterClockwiseInEachQuadrant) {
  struct Case {
    const char* start;
    const char* end;
    DxfPoint mid;
  };
  // Arcs run counter-clockwise from start to end, so 270 to 0 crosses zero and its middle lies at
  // 315°, below the x axis.
  const Case cases[] = {{"0", "90", {0.7071068, 0.7071068}},
                        {"90", "180", {-0.7071068, 0.7071068}},
                        {"180", "270", {-0.7071068, -0.7071068}},
                        {"270", "0", {0.7071068, -0.7071068}}};
  for (const auto& c : cases) {
    const auto shapes =
        placed_shapes(read_ok(entities({{0, "ARC"}, {10, "0"}, {20, "0"}, {40, "1"}, {50, c.start}, {51, c.end}})));
    ASSERT_EQ(shapes.size(), 1u);
    const auto& points = shapes[0].loops[0];
    EXPECT_FALSE(shapes[0].closed);
    // The middle flattened point stands in for the arc's midpoint.
    expect_point(points[points.size() / 2], c.mid, c.start);
  }
}

TEST(DxfPageScale, PicksThePlotScaleThatFitsOnA0) {
  struct Case {
    double width, height, mm_per_unit, denominator;
  };
  // 48000 mm at 1:50 is 960 by 600 mm, within A0's 1189 by 841. Likewise 2000 at 1:2 is 1000 by
  // 500, while at 1:1 it would be 2000 wide.
  const Case cases[] = {
      {48000, 30000, 1, 50},  // a 48 m plan in millimetres plots at 1:50
      {48, 30, 1000, 50},     // the same plan in metres
      {100, 50, 1, 1},        // a detail
      {2000, 1000, 1, 2},     //
      {1e7, 1e7, 1, 10000},   // a site map
  };
  for (const auto& c : cases) {
    // points_per_unit turns drawing units into PDF points at that scale, with 0.3528 mm being
    // about one point (25.4 / 72).
    const auto scale = dxf_page_scale(DxfBounds{0, 0, c.width, c.height}, c.mm_per_unit);
    EXPECT_DOUBLE_EQ(scale.denominator, c.denominator) << c.width;
    EXPECT_NEAR(scale.points_per_unit, c.mm_per_unit / (0.3528 * c.denominator), 1e-12);
  }
  // Unit code 0 has no length; code 1 is inches, 25.4 mm.
  EXPECT_EQ(dxf_unit_mm(0), std::nullopt);
  EXPECT_EQ(dxf_unit_mm(1), 25.4);
  EXPECT_EQ(read_ok(entities({})).mm_per_unit, 1.0);  // no $INSUNITS: millimetres
}

}  // namespace
}  // namespace veridraft
