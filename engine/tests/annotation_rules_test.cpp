/*
 * Tests the annotation classification rules: how type, geometry and measurement facts map to a
 * display kind, label, subject, layer and source class. It also covers the review status table,
 * ISO timestamp parsing and draw ordering. Each test builds plain fact records or order keys and
 * checks the pure functions case by case, with SCOPED_TRACE naming the failing input. The tables
 * pin both enum-based and name-based lookups, so the two must stay in step and unknown names must
 * fall back to fixed defaults.
 */
#include "veridraft/annotation_rules.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace veridraft {
namespace {

// Builds facts with only the three classification strings set; every other field keeps its
// default, so each case varies just what it names.
AnnotationFacts facts(std::string type, std::string geometry = "", std::string measurement = "") {
  AnnotationFacts f;
  f.type = std::move(type);
  f.geometry_type = std::move(geometry);
  f.measurement_type = std::move(measurement);
  return f;
}

TEST(AnnotationClassification, DisplayKindLabelAndDefaultSubject) {
  struct Case {
    AnnotationFacts in;
    const char* kind;
    const char* label;
    const char* subject;
  };
  // The symbol flag outranks the type: a rect whose payload has a symbol reads as kind "symbol",
  // not "rect".
  AnnotationFacts symbol = facts("rect", "rect");
  symbol.payload_has_symbol = true;
  // A measurement with no measurement type is classed by geometry: point gives count, line gives
  // length, polygon gives area. A line annotation and a dimension on a line are lengths too, while
  // a dimension that names area stays "dimension". Types outside the table, such as material-pin,
  // fall to kind "other".
  const Case cases[] = {
      {facts("rect", "rect"), "rect", "사각형", "주석"},
      {symbol, "symbol", "심볼", "심볼"},
      {facts("measurement", "polygon", "area"), "area", "측정-면적", "측정"},
      {facts("measurement", "point", "count"), "count", "카운트", "카운트"},
      {facts("measurement", "point", ""), "count", "카운트", "카운트"},
      {facts("measurement", "point", "length"), "length", "측정-길이", "측정"},
      {facts("measurement", "line", ""), "length", "측정-길이", "측정"},
      {facts("measurement", "polygon", ""), "area", "측정-면적", "측정"},
      {facts("dimension", "line", ""), "length", "측정-길이", "측정"},
      {facts("dimension", "polygon", "area"), "dimension", "치수", "측정"},
      {facts("text", "point"), "text", "텍스트", "주석"},
      {facts("ai-suggestion", "polygon"), "ai", "AI제안", "AI"},
      {facts("line", "line"), "length", "측정-길이", "측정"},
      {facts("cloud"), "cloud", "구름형", "주석"},
      {facts("callout"), "callout", "말풍선", "주석"},
      {facts("arrow"), "arrow", "화살표", "주석"},
      {facts("highlight"), "highlight", "형광펜", "주석"},
      {facts("oval"), "oval", "타원", "주석"},
      {facts("polyline"), "polyline", "폴리라인", "측정"},
      {facts("material-pin", "point"), "other", "기타", "주석"},
  };
  for (const auto& c : cases) {
    // The trace joins the three strings so a failing row shows which facts produced it.
    SCOPED_TRACE(c.in.type + "/" + c.in.geometry_type + "/" + c.in.measurement_type);
    const auto kind = display_kind(c.in);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(display_kind_label(kind), c.label);
    EXPECT_EQ(annotation_subject(c.in), c.subject);
  }
}

TEST(AnnotationClassification, SubjectAndLayerAreTrimmedWithDefaults) {
  auto f = facts("rect", "rect");
  // Surrounding spaces are trimmed, and a subject that is blank after trimming falls back to the
  // kind's default subject.
  f.subject = "  콘크리트 ";
  EXPECT_EQ(annotation_subject(f), "콘크리트");
  f.subject = "   ";
  EXPECT_EQ(annotation_subject(f), "주석");
  // An empty or whitespace-only layer, tabs included, becomes the default layer.
  EXPECT_EQ(annotation_layer(""), "기본");
  EXPECT_EQ(annotation_layer(" \t"), "기본");
  EXPECT_EQ(annotation_layer(" 구조 "), "구조");
}

TEST(AnnotationClassification, SourceClassPrefersCollabUnlessAi) {
  auto user = facts("rect");
  user.source = "user";
  // An author id in the payload turns a user annotation into collab, but an explicit ai source or
  // the ai-suggestion type still gives ai.
  auto collab = user;
  collab.payload_has_author_id = true;
  auto ai_with_author = collab;
  ai_with_author.source = "ai";
  const auto ai_kind = facts("ai-suggestion");
  EXPECT_EQ(source_class(user), "user");
  EXPECT_EQ(source_class(collab), "collab");
  EXPECT_EQ(source_class(ai_with_author), "ai");
  EXPECT_EQ(source_class(ai_kind), "ai");
  EXPECT_EQ(source_class_label("collab"), "협업");
  EXPECT_EQ(source_class_color("ai"), "#8B5CF6");
  EXPECT_EQ(source_class_label("user"), "사용자");
  EXPECT_EQ(source_class_color("user"), "#3B82F6");
}

TEST(AnnotationClassification, NamesReadTheSameRowsAsKindsAndUnknownNamesFallBack) {
  // Walks every DisplayKind from 0 up to other, which relies on other being the last enumerator
  // with no gaps before it.
  for (int i = 0; i <= static_cast<int>(DisplayKind::other); ++i) {
    const auto kind = static_cast<DisplayKind>(i);
    SCOPED_TRACE(std::string{display_kind_name(kind)});
    EXPECT_EQ(display_kind_label(display_kind_name(kind)), display_kind_label(kind));
    EXPECT_EQ(default_subject(display_kind_name(kind)), default_subject(kind));
  }
  for (const auto source : {SourceClass::user, SourceClass::ai, SourceClass::collab}) {
    EXPECT_EQ(source_class_label(source_class_name(source)), source_class_label(source));
    EXPECT_EQ(source_class_color(source_class_name(source)), source_class_color(source));
  }
  // Unknown names fall back: a kind label to the "other" label, a subject to the annotation
  // default, a source label to user. An unknown lifecycle status is shown as its own text.
  EXPECT_EQ(display_kind_label("bogus"), "기타");
  EXPECT_EQ(default_subject(""), "주석");
  EXPECT_EQ(source_class_label("bogus"), "사용자");
  EXPECT_EQ(lifecycle_status_label("archived"), "archived");
}

TEST(ReviewStatuses, TableOrderLabelsAndVisibility) {
  const auto& rows = review_statuses();
  // The table holds seven rows in fixed order, with none first and reviseNeeded last.
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[0].value, "none");
  EXPECT_EQ(rows[6].value, "reviseNeeded");
  EXPECT_EQ(review_status_info("approved").label, "승인");
  EXPECT_EQ(review_status_info("completed").fill_alpha, 0.1);
  EXPECT_EQ(review_status_info("cancelled").theme_variable, "--n-400");
  // An empty or unknown status resolves to the none row. Neither none nor the empty string is
  // visible, while rejected is.
  EXPECT_EQ(review_status_info("").label, "—");
  EXPECT_EQ(review_status_info("bogus").value, "none");
  EXPECT_FALSE(review_status_visible("none"));
  EXPECT_FALSE(review_status_visible(""));
  EXPECT_TRUE(review_status_visible("rejected"));
  EXPECT_EQ(lifecycle_status_label("edited"), "수정됨");
}

TEST(Timestamps, ParsesIsoFormsAndRejectsOthers) {
  struct Case {
    const char* text;
    std::optional<double> ms;
  };
  // Date-only text is UTC midnight, and fractional seconds or a missing seconds field are
  // accepted. An offset is subtracted, so 19:20:30+09:00 is 10:20:30Z: 1714558830000, 500 ms
  // before the .5 case. A non-leap 29 February, hour 25 and trailing text are rejected.
  const Case cases[] = {
      {"1970-01-01T00:00:00.000Z", 0.0},
      {"2024-02-29", 1709164800000.0},
      {"2024-05-01T10:20:30.5Z", 1714558830500.0},
      {"2024-05-01T19:20:30+09:00", 1714558830000.0},
      {"2024-05-01T10:20Z", 1714558800000.0},
      {"2023-02-29", std::nullopt},
      {"not a date", std::nullopt},
      {"", std::nullopt},
      {"2024-05-01T25:00Z", std::nullopt},
      {"2024-05-01T10:20:30Zjunk", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_timestamp_ms(c.text), c.ms);
  }
}

TEST(AnnotationOrder, ZOrderThenCreatedAtThenIdByCodeUnits) {
  // A NaN z-order is treated as 0 and an unparseable time as 0 ms, so key 4 sorts before every
  // dated key at z 0.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<OrderKey> keys = {
      {1, "2024-01-01T00:00:00Z", "a"},                 // 0: highest z
      {0, "2024-01-02T00:00:00Z", "b"},                 // 1
      {0, "2024-01-01T00:00:00Z", "c"},                 // 2
      {0, "2024-01-01T00:00:00Z", "B"},                 // 3: same z and time as 2, "B" < "c"
      {nan, "garbage", "z"},                            // 4: z 0, time 0 → first
      {0, "2024-01-01T00:00:00Z", "\xEF\xBD\x81"},      // 5: U+FF41 sorts after a surrogate pair
      {0, "2024-01-01T00:00:00Z", "\xF0\x9F\x98\x80"},  // 6: U+1F600 = D83D DE00
  };
  // Order is lowest z first, then earliest time, then id. Key 1 follows the tied keys because its
  // day is later, and key 0 is last as the only one at z 1. Ids compare by UTF-16 code units, so
  // the surrogate pair in key 6 comes before key 5 and "B" before "c".
  const std::vector<std::uint32_t> expected = {4, 3, 2, 6, 5, 1, 0};
  EXPECT_EQ(annotation_order(keys), expected);
  // An empty key list gives an empty order.
  EXPECT_TRUE(annotation_order({}).empty());
}

}  // namespace
}  // namespace veridraft
