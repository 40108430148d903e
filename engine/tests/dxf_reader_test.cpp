#include "veridraft/dxf_reader.hpp"

#include <gtest/gtest.h>

#include <string>

namespace veridraft {
namespace {

// Joins group code / value pairs into DXF text with CR LF line ends, as AutoCAD writes it.
std::string dxf(std::initializer_list<std::pair<int, std::string>> pairs) {
  std::string text;
  for (const auto& [code, value] : pairs) text += std::to_string(code) + "\r\n" + value + "\r\n";
  return text;
}

std::string entities(std::initializer_list<std::pair<int, std::string>> body) {
  std::string text = dxf({{0, "SECTION"}, {2, "ENTITIES"}});
  for (const auto& [code, value] : body) text += "  " + std::to_string(code) + "\n" + value + "\n";
  return text + dxf({{0, "ENDSEC"}, {0, "EOF"}});
}

std::string header(const std::string& min_x, const std::string& min_y, const std::string& max_x,
                   const std::string& max_y) {
  return dxf({{0, "SECTION"},
              {2, "HEADER"},
              {9, "$ACADVER"},
              {1, "AC1015"},
              {9, "$EXTMIN"},
              {10, min_x},
              {20, min_y},
              {30, "0"},
              {9, "$EXTMAX"},
              {10, max_x},
              {20, max_y},
              {30, "0"},
              {0, "ENDSEC"}});
}

DxfDrawing read_ok(const std::string& text) {
  auto result = read_dxf(text);
  EXPECT_EQ(result.error, "");
  EXPECT_TRUE(result.drawing.has_value());
  return result.drawing.value_or(DxfDrawing{});
}

TEST(DxfReader, ReadsTheFiveDrawnKindsAndKeepsOthersAsAnchors) {
  const auto drawing = read_ok(entities({
      {0, "LINE"},       {8, "WALL"},   {10, "1"},  {20, "2"},     {30, "0"},         {11, "5.5"}, {21, "-2e1"},
      {31, "0"},         {0, "CIRCLE"}, {10, "10"}, {20, "10"},    {40, "3"},         {0, "ARC"},  {10, "0"},
      {20, "0"},         {40, "2"},     {50, "0"},  {51, "90"},    {0, "LWPOLYLINE"}, {90, "3"},   {70, "1"},
      {10, "0"},         {20, "0"},     {10, "4"},  {20, "0"},     {10, "4"},         {20, "3"},   {0, "POLYLINE"},
      {66, "1"},         {10, "0"},     {20, "0"},  {70, "0"},     {0, "VERTEX"},     {10, "7"},   {20, "8"},
      {0, "VERTEX"},     {10, "9"},     {20, "10"}, {0, "SEQEND"}, {0, "TEXT"},       {10, "50"},  {20, "60"},
      {1, "축척 1:100"},
  }));
  ASSERT_EQ(drawing.entities.size(), 6u);
  const auto& line = drawing.entities[0];
  EXPECT_EQ(line.kind, DxfEntityKind::Line);
  ASSERT_EQ(line.vertex_count, 2u);
  EXPECT_DOUBLE_EQ(drawing.vertices[line.first_vertex + 1].x, 5.5);
  EXPECT_DOUBLE_EQ(drawing.vertices[line.first_vertex + 1].y, -20);
  const auto& arc = drawing.entities[2];
  EXPECT_EQ(arc.kind, DxfEntityKind::Arc);
  EXPECT_DOUBLE_EQ(arc.radius, 2);
  EXPECT_DOUBLE_EQ(arc.end_angle, 90);
  EXPECT_TRUE(drawing.entities[3].closed);
  EXPECT_EQ(drawing.entities[3].vertex_count, 3u);
  const auto& poly = drawing.entities[4];
  EXPECT_EQ(poly.kind, DxfEntityKind::Polyline);
  EXPECT_FALSE(poly.closed);
  ASSERT_EQ(poly.vertex_count, 2u);  // the head's dummy point is not a vertex
  EXPECT_DOUBLE_EQ(drawing.vertices[poly.first_vertex].x, 7);
  EXPECT_EQ(drawing.entities[5].kind, DxfEntityKind::Other);
  EXPECT_DOUBLE_EQ(drawing.vertices[drawing.entities[5].first_vertex].y, 60);
}

TEST(DxfReader, ClosedFlagIsBitOne) {
  for (const auto& [flags, closed] : {std::pair{"0", false}, {"1", true}, {"129", true}, {"128", false}}) {
    const auto drawing =
        read_ok(entities({{0, "LWPOLYLINE"}, {70, flags}, {10, "0"}, {20, "0"}, {10, "1"}, {20, "1"}}));
    ASSERT_EQ(drawing.entities.size(), 1u);
    EXPECT_EQ(drawing.entities[0].closed, closed) << flags;
  }
}

TEST(DxfReader, MalformedInputGivesAnErrorNamingTheLine) {
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"0\nSECTION\nabc\nENTITIES\n", "line 3: group code expected, found 'abc'"},
      {entities({{0, "LINE"}, {10, "1,5"}}), "line 8: invalid number '1,5' for group code 10"},
      {"0\nSECTION\n2\n", "line 3: group code 2 has no value"},
      {header("x", "0", "1", "1"), "line 12: invalid number 'x' for $EXTMIN"},
      {std::string("\x00\xff\xfe", 3), "line 1: group code expected, found '" + std::string("\x00\xff\xfe", 3) + "'"},
  };
  for (const auto& c : cases) {
    const auto result = read_dxf(c.text);
    EXPECT_FALSE(result.drawing.has_value());
    EXPECT_EQ(result.error, c.error);
  }
}

TEST(DxfReader, EmptyTextHasNoResultAndTruncatedEntitiesNeverCrash) {
  EXPECT_FALSE(read_dxf("").drawing.has_value());
  EXPECT_EQ(read_dxf(" \r\n\n").error, "");
  EXPECT_FALSE(read_dxf("\xEF\xBB\xBF").drawing.has_value());
  // Entities cut short: missing coordinates, missing SEQEND, no ENDSEC/EOF.
  const auto drawing = read_ok("0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1\n0\nPOLYLINE\n70\n1\n0\nVERTEX\n10\n3\n");
  ASSERT_EQ(drawing.entities.size(), 2u);
  EXPECT_EQ(drawing.entities[0].vertex_count, 1u);
  EXPECT_TRUE(drawing.entities[1].closed);
  EXPECT_EQ(drawing.entities[1].vertex_count, 1u);
}

TEST(DxfBounds, HeaderExtentsWinWhenValid) {
  const auto drawing = read_ok(header("-10", "-5", "110", "95") +
                               entities({{0, "LINE"}, {10, "0"}, {20, "0"}, {11, "1000"}, {21, "1000"}}));
  const auto b = dxf_bounds(drawing);
  EXPECT_DOUBLE_EQ(b.min_x, -10);
  EXPECT_DOUBLE_EQ(b.max_y, 95);
  const auto size = dxf_page_size(b);
  EXPECT_DOUBLE_EQ(size.x, 120);
  EXPECT_DOUBLE_EQ(size.y, 100);
}

TEST(DxfBounds, FallsBackToPaddedEntityExtent) {
  struct Case {
    std::string text;
    DxfBounds expected;
  };
  const Case cases[] = {
      // Degenerate header (0,0)-(0,0): entity extent 0..200 × 0..100, padded by 5 %.
      {header("0", "0", "0", "0") + entities({{0, "LINE"}, {10, "0"}, {20, "0"}, {11, "200"}, {21, "100"}}),
       {-10, -5, 210, 105}},
      // A circle counts by centre ± radius; a small extent pads by at least one unit.
      {entities({{0, "CIRCLE"}, {10, "5"}, {20, "5"}, {40, "2"}}), {2, 2, 8, 8}},
      // Only TEXT: its position, padded by one unit.
      {entities({{0, "TEXT"}, {10, "50"}, {20, "60"}, {1, "A"}}), {49, 59, 51, 61}},
      // Nothing at all: the 100 × 100 page.
      {entities({}), {0, 0, 100, 100}},
  };
  for (const auto& c : cases) {
    const auto b = dxf_bounds(read_ok(c.text));
    EXPECT_DOUBLE_EQ(b.min_x, c.expected.min_x);
    EXPECT_DOUBLE_EQ(b.min_y, c.expected.min_y);
    EXPECT_DOUBLE_EQ(b.max_x, c.expected.max_x);
    EXPECT_DOUBLE_EQ(b.max_y, c.expected.max_y);
  }
}

TEST(DxfReader, NumbersInPlainAndExponentForms) {
  const auto drawing =
      read_ok(entities({{0, "LINE"}, {10, "-0.125"}, {20, "1.5E+3"}, {11, ".5"}, {21, "12345678901234567890.5"}}));
  ASSERT_EQ(drawing.vertices.size(), 2u);
  EXPECT_DOUBLE_EQ(drawing.vertices[0].x, -0.125);
  EXPECT_DOUBLE_EQ(drawing.vertices[0].y, 1500);
  EXPECT_DOUBLE_EQ(drawing.vertices[1].x, 0.5);
  EXPECT_DOUBLE_EQ(drawing.vertices[1].y, 12345678901234567890.5);
}

}  // namespace
}  // namespace veridraft
