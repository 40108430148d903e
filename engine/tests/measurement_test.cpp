/*
 * Checks measure_area, measure_length and volume_of, which turn page-point polygons and paths into
 * real-world values through a Calibration given in PDF points per millimetre. It also checks the
 * number_format helpers that print those values. Results keep their value in a fixed base unit, m²
 * or mm, while display_value follows the chosen unit. A calibration of zero, a negative value or
 * NaN yields no result.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "veridraft/measurement.hpp"
#include "veridraft/number_format.hpp"

namespace {

using veridraft::AreaUnit;
using veridraft::Calibration;
using veridraft::LengthUnit;
using veridraft::PagePoint;

// At 0.1 points per millimetre, each page point stands for 10 mm.
Calibration at(double pdf_points_per_mm) { return Calibration{pdf_points_per_mm}; }

// A 1000-point square: at 0.1 points per mm each side is 10 000 mm, giving 100 ㎡ and a 40 000 mm
// perimeter.
const std::vector<PagePoint> kSquare{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};

TEST(MeasureArea, ThousandPointSquareAtPointOnePointsPerMm) {
  const auto area = veridraft::measure_area(kSquare, at(0.1), AreaUnit::sqm, veridraft::kDefaultSlabThicknessM);
  ASSERT_TRUE(area);
  EXPECT_DOUBLE_EQ(area->value_in_sqm, 100);
  EXPECT_EQ(area->display_value, "100.000 ㎡");
  EXPECT_DOUBLE_EQ(area->perimeter_in_mm, 40'000);
  ASSERT_TRUE(area->thickness_in_m && area->volume_in_m3);
  EXPECT_EQ(*area->thickness_in_m, 0.24);
  // Volume is area times thickness: 100 ㎡ × 0.24 m = 24 m³.
  EXPECT_DOUBLE_EQ(*area->volume_in_m3, 24);
  EXPECT_EQ(area->polygon, kSquare);

  const std::vector<PagePoint> reversed{kSquare.rbegin(), kSquare.rend()};
  // A reversed winding gives the same area rather than a negative one.
  EXPECT_EQ(veridraft::measure_area(reversed, at(0.1))->value_in_sqm, area->value_in_sqm);
}

TEST(MeasureArea, DisplayUnits) {
  // Square units show three decimals and pyeong two; 100 ㎡ is 10⁸ ㎟ and 10⁶ ㎠.
  const std::pair<AreaUnit, const char*> cases[] = {
      {AreaUnit::sqmm, "100000000.000 ㎟"},
      {AreaUnit::sqcm, "1000000.000 ㎠"},
      {AreaUnit::sqm, "100.000 ㎡"},
      {AreaUnit::pyeong, "30.25 평"},
  };
  for (const auto& [unit, text] : cases) {
    const auto area = veridraft::measure_area(kSquare, at(0.1), unit);
    EXPECT_EQ(area->display_value, text);
    EXPECT_DOUBLE_EQ(area->value_in_sqm, 100);  // stored in m² whatever is shown
    EXPECT_EQ(area->unit, unit);
  }
  EXPECT_EQ(veridraft::format_fixed(veridraft::to_display_area(100, AreaUnit::pyeong), 2), "30.25");
  EXPECT_EQ(veridraft::to_display_area(100, AreaUnit::sqm), 100);
}

TEST(MeasureArea, ThicknessAndDegenerateInput) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A negative thickness is kept as given but gives zero volume. A NaN thickness gives neither
  // value, and leaving thickness out gives no volume.
  const auto negative = veridraft::measure_area(kSquare, at(0.1), AreaUnit::sqm, -1.0);
  EXPECT_EQ(negative->thickness_in_m, -1.0);
  EXPECT_EQ(negative->volume_in_m3, 0.0);
  const auto not_finite = veridraft::measure_area(kSquare, at(0.1), AreaUnit::sqm, nan);
  EXPECT_FALSE(not_finite->thickness_in_m);
  EXPECT_FALSE(not_finite->volume_in_m3);
  EXPECT_FALSE(veridraft::measure_area(kSquare, at(0.1))->volume_in_m3);

  const std::vector<PagePoint> two{{0, 0}, {10, 0}};
  // At one point per mm the 10-point segment is 10 mm long, and two points enclose no area.
  const auto line = veridraft::measure_area(two, at(1));
  EXPECT_EQ(line->value_in_sqm, 0);
  EXPECT_EQ(line->perimeter_in_mm, 20);  // there and back
  for (double bad : {0.0, -1.0, nan}) EXPECT_FALSE(veridraft::measure_area(kSquare, at(bad)));
}

TEST(MeasureLength, FifteenHundredPointsAtTwoPerMm) {
  // 1500 points at 2 points per mm is 750 mm whatever unit is shown; m shows three decimals, cm
  // two and mm one.
  const std::vector<PagePoint> drag{{100, 100}, {1600, 100}};
  const std::pair<LengthUnit, const char*> cases[] = {
      {LengthUnit::m, "0.750 m"},
      {LengthUnit::cm, "75.00 cm"},
      {LengthUnit::mm, "750.0 mm"},
  };
  for (const auto& [unit, text] : cases) {
    const auto length = veridraft::measure_length(drag, at(2), unit);
    ASSERT_TRUE(length);
    EXPECT_EQ(length->value_in_mm, 750);
    EXPECT_EQ(length->display_value, text);
  }
  const std::vector<PagePoint> path{{0, 0}, {30, 40}, {30, 140}};
  // Segment lengths add up: 50 for the 30-40 step plus 100 for the vertical one.
  EXPECT_EQ(veridraft::measure_length(path, at(1))->value_in_mm, 150);
  // A single point gives length 0 rather than no result.
  EXPECT_EQ(veridraft::measure_length(std::vector<PagePoint>{{5, 5}}, at(1))->value_in_mm, 0);
  EXPECT_FALSE(veridraft::measure_length(path, at(0)));
}

TEST(VolumeOf, IsZeroForUnusableInput) {
  const double inf = std::numeric_limits<double>::infinity();
  // Volume is 0 for any thickness of zero or less and for any infinite input, never an infinity.
  const std::tuple<double, double, double> cases[] = {
      {100, 0.24, 24}, {10, 0, 0}, {10, -0.1, 0}, {inf, 0.2, 0}, {10, inf, 0},
  };
  for (const auto& [area, thickness, volume] : cases) EXPECT_DOUBLE_EQ(veridraft::volume_of(area, thickness), volume);
}

TEST(NumberFormat, ConvertsTheBinaryValueAndGroupsThousands) {
  // 1.005 is stored as 1.00499999…: fixed conversion gives 1.00, not a decimal 1.01.
  EXPECT_EQ(veridraft::format_fixed(1.005, 2), "1.00");
  EXPECT_EQ(veridraft::format_fixed(2.675, 2), "2.67");
  // Large values print every integer digit instead of an exponent form.
  EXPECT_EQ(veridraft::format_fixed(1e20, 1), "100000000000000000000.0");
  const std::pair<double, const char*> grouped[] = {
      {1234567.891, "1,234,567.89"}, {-1234.5, "-1,234.50"}, {999, "999.00"}, {0, "0.00"}, {100000, "100,000.00"},
  };
  for (const auto& [value, text] : grouped) EXPECT_EQ(veridraft::format_grouped(value, 2), text);
  // Money rounds to whole won, so 37812.44 gives 37,812 and 2.5 gives 3; a missing value prints a
  // dash.
  EXPECT_EQ(veridraft::format_money(37812.44), "₩37,812");
  EXPECT_EQ(veridraft::format_money(2.5), "₩3");
  EXPECT_EQ(veridraft::format_money(std::nullopt), "—");
  // With true, 3.0 prints as 3; with false, two grouped decimals are shown.
  EXPECT_EQ(veridraft::format_quantity(3.0, true), "3");
  EXPECT_EQ(veridraft::format_quantity(1234.5, false), "1,234.50");
  EXPECT_EQ(veridraft::format_quantity(std::nullopt, false), "—");
}

}  // namespace
