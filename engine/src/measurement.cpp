/*
 * Converts lists of page points into real-world lengths, areas, perimeters and volumes, and names
 * and parses the length and area units. path_length, polygon_area and ring_perimeter work in PDF
 * points. measure_length and measure_area divide by the calibration's points per millimetre to get
 * millimetres or square millimetres, then scale to the chosen unit and format a display string
 * with a fixed number of decimals. Both return nullopt when the calibration is not usable, so
 * callers must handle a missing result. Volume is area in square metres times thickness in metres.
 */
#include "veridraft/measurement.hpp"

#include <cmath>

#include "veridraft/number_format.hpp"

namespace veridraft {

std::string_view length_unit_name(LengthUnit unit) noexcept {
  switch (unit) {
    case LengthUnit::mm:
      return "mm";
    case LengthUnit::cm:
      return "cm";
    case LengthUnit::m:
      return "m";
  }
  // Reached only for a value outside the enumerators, and it falls back to metres.
  return "m";
}

std::string_view area_unit_name(AreaUnit unit) noexcept {
  switch (unit) {
    case AreaUnit::sqmm:
      return "sqmm";
    case AreaUnit::sqcm:
      return "sqcm";
    case AreaUnit::sqm:
      return "sqm";
    case AreaUnit::pyeong:
      return "pyeong";
  }
  return "sqm";
}

std::string_view area_unit_symbol(AreaUnit unit) noexcept {
  switch (unit) {
    case AreaUnit::sqmm:
      return "㎟";
    case AreaUnit::sqcm:
      return "㎠";
    case AreaUnit::sqm:
      return "㎡";
    case AreaUnit::pyeong:
      return "평";
  }
  return "㎡";
}

// Parsing matches the exact text that length_unit_name returns, so it is case-sensitive; any other
// text, including an empty one, gives nullopt.
std::optional<LengthUnit> parse_length_unit(std::string_view name) noexcept {
  for (LengthUnit unit : {LengthUnit::mm, LengthUnit::cm, LengthUnit::m}) {
    if (length_unit_name(unit) == name) return unit;
  }
  return std::nullopt;
}

std::optional<AreaUnit> parse_area_unit(std::string_view name) noexcept {
  for (AreaUnit unit : {AreaUnit::sqmm, AreaUnit::sqcm, AreaUnit::sqm, AreaUnit::pyeong}) {
    if (area_unit_name(unit) == name) return unit;
  }
  return std::nullopt;
}

// Sums the segments between consecutive points of an open path, and fewer than two points give 0.
// For example, (0,0),(3,4),(3,10) gives 5 + 6 = 11.
double path_length(std::span<const PagePoint> points) noexcept {
  double total = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    total += distance(points[i - 1], points[i]);
  }
  return total;
}

// Uses the shoelace formula: each edge's cross product is summed, and the last point wraps to the
// first, so the ring need not repeat its start. The absolute value makes winding direction
// irrelevant. For example, (0,0),(4,0),(4,3) gives twice = 0 + 12 + 0 = 12, so the area is 6.
double polygon_area(std::span<const PagePoint> points) noexcept {
  if (points.size() < 3) return 0;
  double twice = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const PagePoint& a = points[i];
    const PagePoint& b = points[(i + 1) % points.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return std::fabs(twice) / 2;
}

// Closes the ring by adding the last-to-first edge to the open path length.
double ring_perimeter(std::span<const PagePoint> points) noexcept {
  if (points.size() < 2) return 0;
  const PagePoint& first = points.front();
  const PagePoint& last = points.back();
  return path_length(points) + distance(last, first);
}

std::optional<LengthResult> measure_length(std::span<const PagePoint> points, const Calibration& calibration,
                                           LengthUnit unit) {
  if (!is_usable(calibration)) return std::nullopt;
  // Points divided by points per mm give millimetres. For example, 283.46 points at 2.8346
  // points/mm is 100 mm, shown as "100.0 mm", "10.00 cm" or "0.100 m".
  const double mm = path_length(points) / calibration.pdf_points_per_mm;
  double shown = mm;
  int decimals = 1;
  if (unit == LengthUnit::cm) {
    shown = mm / 10;
    decimals = 2;
  } else if (unit == LengthUnit::m) {
    shown = mm / 1000;
    decimals = 3;
  }
  return LengthResult{{points.begin(), points.end()},
                      mm,
                      format_fixed(shown, decimals) + " " + std::string{length_unit_name(unit)},
                      unit};
}

std::optional<AreaResult> measure_area(std::span<const PagePoint> polygon, const Calibration& calibration,
                                       AreaUnit unit, std::optional<double> thickness_m) {
  if (!is_usable(calibration)) return std::nullopt;
  const double ppm = calibration.pdf_points_per_mm;
  // Area scales with the square of the calibration, so the value is divided twice. For example,
  // 10000 square points at 2 points/mm is 2500 sqmm.
  const double sqmm = polygon_area(polygon) / ppm / ppm;
  const double sqm = sqmm / 1'000'000;
  double shown = sqm;
  switch (unit) {
    case AreaUnit::sqmm:
      shown = sqmm;
      break;
    case AreaUnit::sqcm:
      shown = sqmm / 100;
      break;
    case AreaUnit::sqm:
      shown = sqm;
      break;
    case AreaUnit::pyeong:
      shown = sqm / kSqmPerPyeong;
      break;
  }
  // Pyeong shows two decimals and every other unit shows three.
  const int decimals = unit == AreaUnit::pyeong ? 2 : 3;
  // The result keeps square metres as its base value whatever the display unit, and the perimeter
  // is the closed ring in millimetres.
  AreaResult result{{polygon.begin(), polygon.end()},
                    sqm,
                    format_fixed(shown, decimals) + " " + std::string{area_unit_symbol(unit)},
                    unit,
                    ring_perimeter(polygon) / ppm,
                    std::nullopt,
                    std::nullopt};
  // Thickness and volume are set only for a finite thickness. A negative thickness is still
  // stored, but its volume comes out as 0.
  if (thickness_m && std::isfinite(*thickness_m)) {
    result.thickness_in_m = *thickness_m;
    result.volume_in_m3 = volume_of(sqm, *thickness_m);
  }
  return result;
}

double volume_of(double area_sqm, double thickness_m) noexcept {
  // Non-finite inputs or a negative thickness give 0 instead of NaN or a negative volume.
  if (!std::isfinite(area_sqm) || !std::isfinite(thickness_m) || thickness_m < 0) return 0;
  return area_sqm * thickness_m;
}

double to_display_area(double area_sqm, AreaUnit unit) noexcept {
  // Only pyeong is converted. For every other unit the square-metre value comes back unchanged, so
  // this never yields sqmm or sqcm.
  return unit == AreaUnit::pyeong ? area_sqm / kSqmPerPyeong : area_sqm;
}

}  // namespace veridraft
