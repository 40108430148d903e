/*
 * Tests derive_row and its helpers, which turn each annotation into a take-off row. Kind and
 * labels come from the type, the geometry and any stored measurement. Quantities come from the
 * stored measurement, or else from the geometry scaled by the calibration for the annotation's
 * file and page. Amounts are square metres times a finite, non-negative unit price. derive_rows
 * numbers rows from 1, and group_by_subject, subtotal_of and legend_of sum those rows per subject
 * or overall.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "takeoff_fixtures.hpp"
#include "veridraft/number_format.hpp"
#include "veridraft/takeoff.hpp"

namespace {

using namespace takeoff_fixtures;
using veridraft::AreaUnit;
using veridraft::Calibration;
using veridraft::MeasureKind;
using veridraft::RowKind;

// With this empty map, geometry without a stored measurement gets no quantity.
const veridraft::CalibrationMap kNoCalibrations;

TEST(TakeoffRowKind, FollowsTypeGeometryAndStoredMeasurement) {
  struct Case {
    const char* type;
    const char* geometry;
    const char* measured;  // stored payload.measurement type, "" for none
    bool symbol;
    RowKind kind;
    const char* label;
    const char* subject;
  };
  // A stored measurement type overrides the geometry: a point with a stored length is a length,
  // and a polygon with a stored count is a count. The symbol flag turns a rect into a symbol, a
  // dimension counts as a length only on a line, and an unknown type falls to other.
  const Case cases[] = {
      {"rect", "rect", "", false, RowKind::rect, "사각형", "주석"},
      {"rect", "rect", "", true, RowKind::symbol, "심볼", "심볼"},
      {"measurement", "polygon", "area", false, RowKind::area, "측정-면적", "측정"},
      {"measurement", "polygon", "", false, RowKind::area, "측정-면적", "측정"},
      {"measurement", "point", "", false, RowKind::count, "카운트", "카운트"},
      {"measurement", "point", "length", false, RowKind::length, "측정-길이", "측정"},
      {"measurement", "polygon", "count", false, RowKind::count, "카운트", "카운트"},
      {"measurement", "line", "", false, RowKind::length, "측정-길이", "측정"},
      {"dimension", "line", "", false, RowKind::length, "측정-길이", "측정"},
      {"dimension", "polygon", "", false, RowKind::dimension, "치수", "측정"},
      {"line", "line", "", false, RowKind::length, "측정-길이", "측정"},
      {"text", "point", "", false, RowKind::text, "텍스트", "주석"},
      {"ai-suggestion", "polygon", "", false, RowKind::ai, "AI제안", "AI"},
      {"polyline", "line", "", false, RowKind::polyline, "폴리라인", "측정"},
      {"oval", "ellipse", "", false, RowKind::oval, "타원", "주석"},
      {"material-pin", "point", "", false, RowKind::other, "기타", "주석"},
  };
  for (const Case& c : cases) {
    TakeoffAnnotation a = annotation("a", c.type, c.geometry, {{0, 0}});
    // An empty measured string leaves the annotation with no stored measurement.
    if (*c.measured) a.measurement = veridraft::StoredMeasurement{c.measured};
    a.payload_has_symbol = c.symbol;
    const auto row = veridraft::derive_row(a, 1, kNoCalibrations, AreaUnit::sqm);
    EXPECT_EQ(row.kind, c.kind) << c.type << "/" << c.geometry;
    EXPECT_EQ(row.kind_label, c.label) << c.type << "/" << c.geometry;
    EXPECT_EQ(row.subject, c.subject) << c.type << "/" << c.geometry;
    EXPECT_EQ(row.label, c.label);  // blank label falls back to the kind label
  }
}

TEST(TakeoffRow, AmountComesFromSquareMetresWhateverTheDisplayUnit) {
  TakeoffAnnotation a = area("a", 12.5);
  a.unit_price = 10'000;
  // 12.5 m² × 10000 = 125000 in both units; in pyeong, 12.5 / kSqmPerPyeong shows as 3.78 while
  // base_value stays at 12.5.
  const auto sqm = veridraft::derive_row(a, 1, kNoCalibrations, AreaUnit::sqm);
  const auto pyeong = veridraft::derive_row(a, 1, kNoCalibrations, AreaUnit::pyeong);
  EXPECT_EQ(sqm.unit, "㎡");
  EXPECT_EQ(veridraft::format_quantity(sqm.measure_value, false), "12.50");
  EXPECT_EQ(veridraft::format_money(sqm.amount), "₩125,000");
  EXPECT_EQ(pyeong.unit, "평");
  EXPECT_EQ(veridraft::format_quantity(pyeong.measure_value, false), "3.78");
  EXPECT_EQ(pyeong.base_value, 12.5);
  EXPECT_EQ(pyeong.amount, sqm.amount);
}

TEST(TakeoffRow, UnitPriceMustBeFiniteAndAmountNonNegative) {
  // Each pair is a price and the amount expected for one counted marker: no price, a negative
  // price or an infinite price gives no amount, zero gives 0, and 2 gives 1 × 2.
  const std::pair<std::optional<double>, std::optional<double>> cases[] = {
      {std::nullopt, std::nullopt},
      {0.0, 0.0},
      {-5.0, std::nullopt},
      {2.0, 2.0},
      {std::numeric_limits<double>::infinity(), std::nullopt},
  };
  for (const auto& [price, amount] : cases) {
    TakeoffAnnotation marker = count("c", "기둥");
    marker.unit_price = price;
    EXPECT_EQ(veridraft::derive_row(marker, 1, kNoCalibrations, AreaUnit::sqm).amount, amount);
  }
}

TEST(TakeoffRow, QuantityWithoutStoredMeasurementUsesItsOwnFilePageCalibration) {
  // Keys are the file id and page index joined by a colon, and the value is page points per
  // millimetre.
  const veridraft::CalibrationMap calibrations{{"f0:0", Calibration{0.1}}, {"f1:2", Calibration{0.2}}};
  TakeoffAnnotation on_f1 = area("a", std::nullopt);
  on_f1.file_id = "f1";
  on_f1.page_index = 2;
  // With no file or page set, the row uses the "f0:0" entry: 1000 / 0.1 = 10000 mm a side, so 100
  // m².
  TakeoffAnnotation on_f0 = area("b", std::nullopt);
  TakeoffAnnotation uncalibrated = length("c", std::nullopt);
  uncalibrated.page_index = 5;
  TakeoffAnnotation line_on_f0 = length("d", std::nullopt);

  const auto f1 = veridraft::derive_row(on_f1, 1, calibrations, AreaUnit::sqm);
  EXPECT_DOUBLE_EQ(*f1.measure_value, 25);  // 1000 pt square at 0.2 pt/mm = 5 m × 5 m
  EXPECT_DOUBLE_EQ(*veridraft::derive_row(on_f0, 2, calibrations, AreaUnit::sqm).measure_value, 100);
  // 1500 points / 0.1 = 15000 mm = 15 m.
  EXPECT_DOUBLE_EQ(*veridraft::derive_row(line_on_f0, 3, calibrations, AreaUnit::sqm).measure_value, 15);

  // Page 5 has no entry, so the row has no value and is flagged uncalibrated, while still typed as
  // a length.
  const auto missing = veridraft::derive_row(uncalibrated, 4, calibrations, AreaUnit::sqm);
  EXPECT_FALSE(missing.measure_value);
  EXPECT_TRUE(missing.uncalibrated);
  EXPECT_EQ(missing.measure_kind, MeasureKind::length);
  EXPECT_EQ(veridraft::format_quantity(missing.measure_value, false), "—");

  // Adding a calibration later is enough, with no change to the annotation: 1500 / 2 = 750 mm =
  // 0.75 m.
  veridraft::CalibrationMap later = calibrations;
  later.emplace("f0:5", Calibration{2});
  const auto measured = veridraft::derive_row(uncalibrated, 4, later, AreaUnit::sqm);
  EXPECT_DOUBLE_EQ(*measured.measure_value, 0.75);
  EXPECT_FALSE(measured.uncalibrated);
}

TEST(TakeoffRow, StoredMeasurementWinsOverGeometry) {
  const veridraft::CalibrationMap calibrations{{"f0:0", Calibration{0.1}}};
  TakeoffAnnotation a = area("a", 7.0);
  a.perimeter = 12'000;  // the annotation's own fields win over the stored record's
  // The stored 7 m² wins over the 100 m² the calibrated square would give; the 12000 mm perimeter
  // becomes 12 m, and the stored thickness and volume pass through.
  const auto row = veridraft::derive_row(a, 1, calibrations, AreaUnit::sqm);
  EXPECT_EQ(row.measure_value, 7.0);
  EXPECT_EQ(row.perimeter, 12.0);
  EXPECT_EQ(row.thickness, 0.24);
  EXPECT_DOUBLE_EQ(*row.volume, 7 * 0.24);
  // The stored 750 mm becomes 0.75 m.
  const auto stored_length = veridraft::derive_row(length("b", 750), 2, calibrations, AreaUnit::sqm);
  EXPECT_EQ(stored_length.measure_value, 0.75);
  EXPECT_FALSE(stored_length.perimeter);  // area rows only
}

TEST(TakeoffRow, CarriesLabelsSourceColourLayerAndReview) {
  TakeoffAnnotation text = annotation("t", "text", "point", {{1, 1}});
  text.label = "  벽체 확인  ";
  text.layer = "  구조 ";
  text.subject = " 골조 ";
  text.review_status = "reviseNeeded";
  text.status = "pending";
  text.page_index = 3;
  // The label is kept as given, spaces included, while layer and subject are trimmed; pending and
  // reviseNeeded map to their display labels; a text row has no measure kind or unit, and it gets
  // the user colour and private visibility.
  const auto row = veridraft::derive_row(text, 9, kNoCalibrations, AreaUnit::sqm);
  EXPECT_EQ(row.index, 9);
  EXPECT_EQ(row.label, "  벽체 확인  ");
  EXPECT_EQ(row.layer, "구조");
  EXPECT_EQ(row.subject, "골조");
  EXPECT_EQ(row.status_label, "검토중");
  EXPECT_EQ(row.review_status_label, "수정필요");
  EXPECT_EQ(row.measure_kind, MeasureKind::none);
  EXPECT_EQ(row.unit, "");
  EXPECT_EQ(row.color, "#3B82F6");
  EXPECT_EQ(row.visibility, "private");

  struct Case {
    const char* source;
    const char* type;
    bool author_id;
    const char* stroke;
    const char* fill;
    const char* label;
    const char* color;
  };
  // An ai-suggestion type counts as AI whatever its source. An author id marks a user row as
  // collaboration but leaves an AI row as AI. In these cases a stroke colour wins over the fill,
  // and the fill wins over the source colour.
  const Case cases[] = {
      {"user", "rect", false, "", "", "사용자", "#3B82F6"},
      {"ai", "rect", false, "", "", "AI", "#8B5CF6"},
      {"user", "ai-suggestion", false, "", "#111111", "AI", "#111111"},
      {"user", "rect", true, "", "", "협업", "#22C55E"},
      {"ai", "rect", true, "#abcdef", "#111111", "AI", "#abcdef"},
  };
  for (const Case& c : cases) {
    TakeoffAnnotation a = annotation("s", c.type, "rect", {});
    a.source = c.source;
    a.payload_has_author_id = c.author_id;
    a.stroke_color = c.stroke;
    a.fill_color = c.fill;
    const auto derived = veridraft::derive_row(a, 1, kNoCalibrations, AreaUnit::sqm);
    EXPECT_EQ(derived.source_label, c.label) << c.source << c.type;
    EXPECT_EQ(derived.color, c.color) << c.source << c.type;
  }
}

TEST(TakeoffGroups, SplitBySubjectInOrderOfFirstRowWithSubtotals) {
  // Subjects appear in order of their first row: slab rows 0, 2 and 3, column rows 1 and 4, and
  // the text row under the default subject.
  std::vector<TakeoffAnnotation> annotations{
      area("a", 10, "슬래브"),     count("b", "기둥"), area("c", 5.5, "슬래브"),
      length("d", 2500, "슬래브"), count("e", "기둥"), annotation("f", "text", "point", {{0, 0}}),
  };
  annotations[0].unit_price = 1000;
  annotations[1].unit_price = 300;
  const auto rows = veridraft::derive_rows(annotations, kNoCalibrations, AreaUnit::sqm);
  ASSERT_EQ(rows.size(), 6u);
  // derive_rows numbers from 1, so the sixth row has index 6.
  EXPECT_EQ(rows[5].index, 6);

  const auto groups = veridraft::group_by_subject(rows);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].subject, "슬래브");
  EXPECT_EQ(groups[0].rows, (std::vector<std::size_t>{0, 2, 3}));
  // 10 + 5.5 = 15.5 m², the 2500 mm length is 2.5 m, and only the priced first slab adds money: 10
  // × 1000 = 10000.
  EXPECT_DOUBLE_EQ(groups[0].subtotal.area, 15.5);
  EXPECT_DOUBLE_EQ(groups[0].subtotal.length, 2.5);
  EXPECT_EQ(groups[0].subtotal.amount, 10'000);
  EXPECT_TRUE(groups[0].subtotal.has_amount);
  EXPECT_EQ(groups[1].subject, "기둥");
  EXPECT_EQ(groups[1].subtotal.count, 2);
  // Only the first column is priced: 1 × 300.
  EXPECT_EQ(groups[1].subtotal.amount, 300);
  EXPECT_EQ(groups[2].subject, "주석");
  // A group with no priced row reports has_amount false rather than a zero amount.
  EXPECT_FALSE(groups[2].subtotal.has_amount);
  EXPECT_EQ(groups[2].subtotal.row_count, 1u);

  // Overall totals add every row: 10000 + 300 = 10300 across all six rows.
  const auto totals = veridraft::subtotal_of(rows);
  EXPECT_DOUBLE_EQ(totals.area, 15.5);
  EXPECT_EQ(totals.count, 2);
  EXPECT_EQ(totals.amount, 10'300);
  EXPECT_EQ(totals.row_count, 6u);
}

TEST(TakeoffLegend, SumsEachSubjectWithEveryRowsOwnPageScale) {
  // Two pages drawn at different scales: the same 1000-point square is 100 m² on one, 25 m² on the other.
  const veridraft::CalibrationMap calibrations{{"f0:0", Calibration{0.1}}, {"f0:1", Calibration{0.2}}};
  TakeoffAnnotation first = area("a", std::nullopt, "슬래브");
  first.stroke_color = "#2563EB";
  TakeoffAnnotation second = area("b", std::nullopt, "슬래브");
  second.page_index = 1;
  second.stroke_color = "#DC2626";
  second.volume = 3;
  const std::vector<TakeoffAnnotation> annotations{first, annotation("t", "text", "point", {}), second,
                                                   count("c", "기둥")};
  const auto rows = veridraft::derive_rows(annotations, calibrations, AreaUnit::sqm);
  const auto legend = veridraft::legend_of(rows);
  ASSERT_EQ(legend.size(), 2u);  // the text row has no quantity
  EXPECT_EQ(legend[0].subject, "슬래브");
  EXPECT_EQ(legend[0].color, "#2563EB");
  // 100 m² on page 0 at 0.1 pt/mm plus 25 m² on page 1 at 0.2 pt/mm. The colour is the first row's
  // stroke, and the volume comes from the second row's own field.
  EXPECT_DOUBLE_EQ(legend[0].area, 125);
  EXPECT_DOUBLE_EQ(legend[0].volume, 3);
  EXPECT_EQ(legend[1].subject, "기둥");
  EXPECT_EQ(legend[1].count, 1);
  // The single count row has no price, so its entry has no amount.
  EXPECT_FALSE(legend[1].has_amount);
}

}  // namespace
