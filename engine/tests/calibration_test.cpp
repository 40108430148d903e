/*
 * Tests page-scale calibration. It covers converting PDF points per millimetre to a drawing ratio
 * and its 1:N label, and building calibrations by hand from a measured line or from the standard
 * scale table. It also checks reading a scale out of free text, summarising a sheet's scales, and
 * finding the calibration stored for an annotation's file and page. EXPECT_EQ comparisons are
 * exact so table figures cannot drift; only derived ratios use a tolerance.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "veridraft/calibration.hpp"
#include "veridraft/number_format.hpp"

namespace {

using veridraft::Calibration;
using veridraft::CalibrationMethod;

// Builds a manual calibration with only the density set; the reference line, known length and
// timestamp stay zero or empty.
Calibration at(double pdf_points_per_mm) { return Calibration{pdf_points_per_mm, CalibrationMethod::manual, "", 0, 0}; }

TEST(StandardScales, HoldTheTableFiguresInTableOrder) {
  // Each entry is the 1:1 figure divided by the denominator, for example 2.834467120181406 / 100 =
  // 0.028344671201814057.
  const std::vector<std::pair<std::string, double>> expected{
      {"1:1", 2.834467120181406},      {"1:10", 0.2834467120181406},     {"1:20", 0.1417233560090703},
      {"1:50", 0.056689342403628114},  {"1:100", 0.028344671201814057},  {"1:200", 0.014172335600907028},
      {"1:500", 0.005668934240362812}, {"1:1000", 0.002834467120181406},
  };
  const auto scales = veridraft::standard_scales();
  ASSERT_EQ(scales.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(scales[i].key, expected[i].first);
    EXPECT_EQ(scales[i].pdf_points_per_mm, expected[i].second) << expected[i].first;  // exact, not near
  }
}

TEST(ManualCalibration, AHundredPointLineOfOneMetreIsPointOnePointsPerMm) {
  // The line from (10, 20) to (110, 20) is 100 points long against 1000 mm, so 100 / 1000 = 0.1
  // points per mm.
  const auto outcome = veridraft::make_manual_calibration({10, 20}, {110, 20}, 1000, "2026-01-02T03:04:05Z");
  ASSERT_TRUE(outcome.calibration) << outcome.error;
  const Calibration& calibration = *outcome.calibration;
  EXPECT_DOUBLE_EQ(calibration.pdf_points_per_mm, 0.1);
  EXPECT_EQ(calibration.method, CalibrationMethod::manual);
  EXPECT_EQ(calibration.reference_points, 100);
  EXPECT_EQ(calibration.reference_known_mm, 1000);
  EXPECT_EQ(calibration.calibrated_at, "2026-01-02T03:04:05Z");
  // The ratio is the 1:1 figure over the density: 2.834467… / 0.1 = 28.34…, which labels as 1:28.
  EXPECT_NEAR(veridraft::scale_ratio(calibration.pdf_points_per_mm), 28.344671201814059, 1e-12);
  EXPECT_EQ(veridraft::scale_label(calibration.pdf_points_per_mm), "1:28");
  EXPECT_EQ(veridraft::format_fixed(calibration.pdf_points_per_mm, 3), "0.100");
}

TEST(ManualCalibration, RefusesDegenerateInput) {
  struct Case {
    veridraft::PagePoint p2;
    double known_mm;
    const char* error;
  };
  // Coincident end points give the zero-length error. A known length that is zero, negative, NaN
  // or infinite gives the positive-length error.
  const Case cases[] = {
      {{5, 5}, 1000, "Calibration line has zero length"},
      {{100, 5}, 0, "Known length must be positive"},
      {{100, 5}, -10, "Known length must be positive"},
      {{100, 5}, std::numeric_limits<double>::quiet_NaN(), "Known length must be positive"},
      {{100, 5}, std::numeric_limits<double>::infinity(), "Known length must be positive"},
  };
  for (const Case& c : cases) {
    const auto outcome = veridraft::make_manual_calibration({5, 5}, c.p2, c.known_mm, "");
    EXPECT_FALSE(outcome.calibration);
    EXPECT_EQ(outcome.error, c.error);
  }
}

TEST(StandardCalibration, OneToHundredIsAutomaticWithTheTableValue) {
  // A standard scale is recorded as automatic with no reference line, and its density is the exact
  // table value for that key.
  const auto outcome = veridraft::calibration_from_standard_scale("1:100", "t");
  ASSERT_TRUE(outcome.calibration);
  EXPECT_EQ(outcome.calibration->pdf_points_per_mm, 0.028344671201814057);
  EXPECT_EQ(outcome.calibration->method, CalibrationMethod::automatic);
  EXPECT_EQ(outcome.calibration->reference_points, 0);
  EXPECT_EQ(outcome.calibration->reference_known_mm, 0);
  EXPECT_EQ(veridraft::scale_label(outcome.calibration->pdf_points_per_mm), "1:100");
  EXPECT_EQ(veridraft::format_fixed(outcome.calibration->pdf_points_per_mm, 3), "0.028");

  // Only table keys are accepted; any other text fails with the key named in the error.
  const auto unknown = veridraft::calibration_from_standard_scale("1:75", "t");
  EXPECT_FALSE(unknown.calibration);
  EXPECT_EQ(unknown.error, "Unknown scale: 1:75");
}

TEST(ScaleLabel, RoundsHalfUpToIntegersFromTenAndToTenthsBelow) {
  // Ratios of 10 and above round half up to whole numbers, so 10.5 gives 11 and 99.5 gives 100.
  // Below 10 they round to tenths (7.25 gives 7.3) with a trailing .0 dropped (3.0 gives 1:3), and
  // 9.96 comes out as 1:10.
  const std::pair<double, const char*> cases[] = {
      {7.25, "1:7.3"}, {9.96, "1:10"},  {2.5, "1:2.5"},  {3.0, "1:3"},       {9.94, "1:9.9"},
      {10.5, "1:11"},  {28.34, "1:28"}, {99.5, "1:100"}, {1234.4, "1:1234"},
  };
  for (const auto& [ratio, label] : cases) EXPECT_EQ(veridraft::scale_label_of_ratio(ratio), label) << ratio;
  // Zero, negative, infinite and NaN ratios all label as an em dash.
  for (double bad : {0.0, -3.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_EQ(veridraft::scale_label_of_ratio(bad), "—");
  }
  // A zero density gives ratio 0 instead of dividing by zero, and non-positive densities label as
  // the dash.
  EXPECT_EQ(veridraft::scale_ratio(0), 0);
  EXPECT_EQ(veridraft::scale_label(0), "—");
  EXPECT_EQ(veridraft::scale_label(-0.1), "—");
}

TEST(DetectedScale, MapsFreeTextToTheNearestStandardKey) {
  // The denominator snaps to the nearest table key, and ties go to the earlier key: 75 is 25 from
  // both 50 and 100, 150 is 50 from both 100 and 200, and 15 is 5 from both 10 and 20. Comma
  // grouping, spaces around the colon and surrounding text are accepted. A 0 or missing
  // denominator gives no scale.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"1:100", "1:100"},    {"1 / 50", "1:50"},   {"S=1:1,000", "1:1000"}, {"A1:100", "1:100"},
      {"1/75", "1:50"},  // 25 from both 1:50 and 1:100: the earlier key wins
      {"1:150", "1:100"},    {"1:5000", "1:1000"}, {"1:15", "1:10"},        {"SCALE 1:200 (A1)", "1:200"},
      {"11:20", "1:20"},     {"1:100.5", "1:100"}, {"1:1.000.5", "1:1"},    {"NONE", std::nullopt},
      {"1:0", std::nullopt}, {"1:", std::nullopt}, {"", std::nullopt},      {"축척 1 : 500", "1:500"},
  };
  for (const auto& [text, key] : cases) {
    const auto parsed = veridraft::parse_detected_scale(text);
    EXPECT_EQ(parsed ? std::optional<std::string>{std::string{*parsed}} : std::nullopt, key) << text;
  }
}

TEST(SheetScaleSummary, ListsDistinctLabels) {
  const double one_to_100 = 0.028344671201814057;
  const double one_to_50 = 0.056689342403628114;
  struct Case {
    std::vector<Calibration> pages;
    std::string first_label;
    std::size_t distinct;
  };
  // Labels are taken per page. first_label is the first usable page's label and distinct counts
  // unique labels, so an empty sheet gives an empty label and 0.
  const std::vector<Case> cases{
      {{at(one_to_100), at(one_to_100)}, "1:100", 1},
      {{at(one_to_100), at(one_to_50)}, "1:100", 2},
      {{}, "", 0},
      {{at(0), at(one_to_50)}, "1:50", 1},  // an unusable calibration labels "—" and is dropped
  };
  for (const Case& c : cases) {
    const auto summary = veridraft::sheet_scale_summary(c.pages);
    EXPECT_EQ(summary.first_label, c.first_label);
    EXPECT_EQ(summary.distinct, c.distinct);
  }
}

TEST(CalibrationFor, UsesTheAnnotationsOwnFilePageThenTheLegacyKeyForTheFirstFile) {
  const veridraft::CalibrationMap map{
      {"f0:0", at(0.1)},
      {"page-1", at(0.2)},
      {"f1:0", at(0.3)},
      {"f1:1", at(0)},
  };
  const auto ppm = [&](const char* file, int page) {
    const auto found = veridraft::calibration_for(map, file, page);
    return found ? found->pdf_points_per_mm : -1.0;
  };
  EXPECT_EQ(ppm("f0", 0), 0.1);
  // A missing file id is treated as f0.
  EXPECT_EQ(ppm("", 0), 0.1);    // no file id is the first file
  EXPECT_EQ(ppm("f0", 1), 0.2);  // legacy key
  EXPECT_EQ(ppm("f1", 0), 0.3);
  // A record with density 0 is unusable and counts as absent, and f1 never falls back to the
  // legacy key.
  EXPECT_EQ(ppm("f1", 1), -1.0);  // unusable record counts as none, no legacy fallback for f1
  EXPECT_EQ(ppm("f0", 2), -1.0);
  EXPECT_EQ(veridraft::page_key("", 3), "f0:3");
}

}  // namespace
