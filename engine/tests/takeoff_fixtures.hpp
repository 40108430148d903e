/*
 * Builders for the take-off annotations the tests use. annotation fills the common fields with a
 * user source and active status, and area, length and count add a fixed geometry plus an optional
 * stored measurement. The geometry is in page points, so its measured size depends on the
 * calibration a test supplies.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "veridraft/takeoff.hpp"

// Small annotation builders shared by the take-off tests.
namespace takeoff_fixtures {

using veridraft::PagePoint;
using veridraft::StoredMeasurement;
using veridraft::TakeoffAnnotation;

inline TakeoffAnnotation annotation(std::string id, std::string type, std::string geometry,
                                    std::vector<PagePoint> points) {
  TakeoffAnnotation a;
  a.id = std::move(id);
  a.type = std::move(type);
  a.source = "user";
  a.status = "active";
  a.geometry_type = std::move(geometry);
  a.points = std::move(points);
  return a;
}

inline TakeoffAnnotation area(std::string id, std::optional<double> stored_sqm, std::string subject = "") {
  // A 1000-point square polygon.
  TakeoffAnnotation a =
      annotation(std::move(id), "measurement", "polygon", {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
  // The stored record holds the given square metres, a 40000 perimeter, a 0.24 thickness and
  // volume = area × 0.24; for example 12.5 m² gives 3.0.
  if (stored_sqm) a.measurement = StoredMeasurement{"area", std::nullopt, stored_sqm, 40'000, 0.24, *stored_sqm * 0.24};
  a.subject = std::move(subject);
  return a;
}

inline TakeoffAnnotation length(std::string id, std::optional<double> stored_mm, std::string subject = "") {
  // A 1500-point horizontal line; when a length is stored, the row uses that value instead.
  TakeoffAnnotation a = annotation(std::move(id), "dimension", "line", {{0, 0}, {1500, 0}});
  if (stored_mm)
    a.measurement = StoredMeasurement{"length", stored_mm, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  a.subject = std::move(subject);
  return a;
}

inline TakeoffAnnotation count(std::string id, std::string category) {
  TakeoffAnnotation a = annotation(std::move(id), "measurement", "point", {{5, 5}});
  // A count annotation always carries a stored count measurement on a single point.
  a.measurement = StoredMeasurement{"count"};
  a.subject = std::move(category);
  return a;
}

}  // namespace takeoff_fixtures
