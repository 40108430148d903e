#pragma once

// Lengths, areas, perimeters and volumes in real units from page geometry and a calibration.
// Pure functions on values; safe to call from any thread.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "veridraft/calibration.hpp"
#include "veridraft/page_point.hpp"

namespace veridraft {

inline constexpr double kSqmPerPyeong = 3.30579;
inline constexpr double kDefaultSlabThicknessM = 0.24;

enum class LengthUnit { mm, cm, m };
enum class AreaUnit { sqmm, sqcm, sqm, pyeong };

// Stored names ("mm", "sqm", "pyeong", …) and the texts shown after a value ("m", "㎡", "평", …).
std::string_view length_unit_name(LengthUnit unit) noexcept;
std::string_view area_unit_name(AreaUnit unit) noexcept;
std::string_view area_unit_symbol(AreaUnit unit) noexcept;
std::optional<LengthUnit> parse_length_unit(std::string_view name) noexcept;
std::optional<AreaUnit> parse_area_unit(std::string_view name) noexcept;

struct LengthResult {
  std::vector<PagePoint> points;
  double value_in_mm = 0;
  std::string display_value;  // "0.750 m": 1, 2 or 3 decimals for mm, cm, m
  LengthUnit unit = LengthUnit::m;
};

struct AreaResult {
  std::vector<PagePoint> polygon;
  double value_in_sqm = 0;    // always square metres, whatever the display unit
  std::string display_value;  // "100.000 ㎡": 3 decimals, 2 for pyeong
  AreaUnit unit = AreaUnit::sqm;
  double perimeter_in_mm = 0;
  std::optional<double> thickness_in_m;
  std::optional<double> volume_in_m3;
};

// Sum of the straight segments between consecutive points (0 below 2 points), page units.
double path_length(std::span<const PagePoint> points) noexcept;

// Shoelace area of the closed ring (0 below 3 points), page units²; direction does not matter.
double polygon_area(std::span<const PagePoint> points) noexcept;

// Closed-ring perimeter including the last-to-first edge (0 below 2 points), page units.
double ring_perimeter(std::span<const PagePoint> points) noexcept;

// Length of a path in real units; none when the calibration is not usable.
std::optional<LengthResult> measure_length(std::span<const PagePoint> points, const Calibration& calibration,
                                           LengthUnit unit = LengthUnit::m);

// Area and perimeter of a polygon in real units, and its volume when a finite thickness (m) is given;
// none when the calibration is not usable.
std::optional<AreaResult> measure_area(std::span<const PagePoint> polygon, const Calibration& calibration,
                                       AreaUnit unit = AreaUnit::sqm, std::optional<double> thickness_m = std::nullopt);

// area × thickness, or 0 when either is not finite or the thickness is negative.
double volume_of(double area_sqm, double thickness_m) noexcept;

// Square metres in the take-off display unit: pyeong divides by 3.30579, anything else is ㎡.
double to_display_area(double area_sqm, AreaUnit unit) noexcept;

}  // namespace veridraft
