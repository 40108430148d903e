/*
 * Adapts stored markup rows and a sheet's calibrations into the take-off engine's types, runs the
 * engine, and shapes its rows and subtotal back into JSON. The readers text_of, number_of and
 * object_of each accept a null object and a missing or mistyped key, giving "", nullopt or null.
 * Because every field is read through them, odd payloads turn into empty fields instead of
 * exceptions.
 */
#include "mcp/takeoff_rows.hpp"

#include <veridraft/takeoff.hpp>

#include <boost/json.hpp>

#include <cmath>

namespace veridraft::mcp {
namespace json = boost::json;

namespace {

std::string text_of(const json::object* object, std::string_view key) {
  if (!object) return {};
  const auto* value = object->if_contains(key);
  return value && value->is_string() ? std::string{value->as_string()} : std::string{};
}

std::optional<double> number_of(const json::object* object, std::string_view key) {
  if (!object) return std::nullopt;
  const auto* value = object->if_contains(key);
  if (!value || !value->is_number()) return std::nullopt;
  const double number = value->to_number<double>();
  // Non-finite values count as absent.
  return std::isfinite(number) ? std::optional<double>{number} : std::nullopt;
}

const json::object* object_of(const json::object* object, std::string_view key) {
  if (!object) return nullptr;
  const auto* value = object->if_contains(key);
  return value && value->is_object() ? &value->as_object() : nullptr;
}

// Most fields come from the stored annotation, the row's payload column. review_status, layer and
// visibility come from the row's own columns. An inner payload object holds the measurement and
// the symbol and author markers.
TakeoffAnnotation annotation_of(const json::object& row) {
  const auto* stored = object_of(&row, "payload");
  const auto* geometry = object_of(stored, "geometry");
  const auto* style = object_of(stored, "style");
  const auto* extra = object_of(stored, "payload");
  const auto* measured = object_of(extra, "measurement");
  TakeoffAnnotation a;
  a.id = text_of(stored, "id");
  a.type = text_of(stored, "type");
  a.source = text_of(stored, "source");
  a.status = text_of(stored, "status");
  a.file_id = text_of(stored, "fileId");
  // pageIndex is truncated toward zero, and a missing one means page 0.
  a.page_index = static_cast<int>(number_of(stored, "pageIndex").value_or(0));
  a.geometry_type = text_of(geometry, "type");
  if (geometry) {
    if (const auto* points = geometry->if_contains("points"); points && points->is_array()) {
      for (const auto& point : points->as_array()) {
        const auto* p = point.is_object() ? &point.as_object() : nullptr;
        // A point that is not an object, or lacks a numeric coordinate, is kept with NaN in that
        // place rather than dropped, so the point count and order are kept.
        a.points.push_back({number_of(p, "x").value_or(NAN), number_of(p, "y").value_or(NAN)});
      }
    }
  }
  a.stroke_color = text_of(style, "strokeColor");
  a.fill_color = text_of(style, "fillColor");
  a.label = text_of(stored, "label");
  a.subject = text_of(stored, "subject");
  a.review_status = text_of(&row, "review_status");
  a.layer = text_of(&row, "layer");
  a.unit_price = number_of(stored, "unitPrice");
  a.perimeter = number_of(stored, "perimeter");
  a.thickness = number_of(stored, "thickness");
  a.volume = number_of(stored, "volume");
  a.author = text_of(stored, "author");
  a.visibility = text_of(&row, "visibility");
  // Only the presence of these keys is passed on, not their values.
  a.payload_has_symbol = extra && (extra->contains("symbolId") || extra->contains("symbol"));
  a.payload_has_author_id = extra && extra->contains("authorId");
  if (measured) {
    a.measurement = StoredMeasurement{text_of(measured, "type"),           number_of(measured, "valueInMm"),
                                      number_of(measured, "valueInSqm"),   number_of(measured, "perimeterInMm"),
                                      number_of(measured, "thicknessInM"), number_of(measured, "volumeInM3")};
  }
  return a;
}

// Calibration records keep their stored keys. A record with no finite pdfPointsPerMm is skipped,
// and a non-object value (such as the null sent for a hidden sheet) gives an empty map.
CalibrationMap calibrations_of(const json::value& stored) {
  CalibrationMap map;
  if (!stored.is_object()) return map;
  for (const auto& [key, record] : stored.as_object()) {
    const auto* object = record.is_object() ? &record.as_object() : nullptr;
    const auto ratio = number_of(object, "pdfPointsPerMm");
    if (!ratio) continue;
    Calibration calibration;
    calibration.pdf_points_per_mm = *ratio;
    calibration.calibrated_at = text_of(object, "calibratedAt");
    map.emplace(std::string{key}, std::move(calibration));
  }
  return map;
}

json::value optional_number(const std::optional<double>& value) {
  return value ? json::value(*value) : json::value(nullptr);
}

}  // namespace

json::object takeoff_of(const json::array& markups, const json::value& calibration) {
  std::vector<TakeoffAnnotation> annotations;
  for (const auto& row : markups) {
    if (row.is_object()) annotations.push_back(annotation_of(row.as_object()));
  }
  // Areas are asked for in square metres, matching the area_m2 total.
  const auto rows = derive_rows(annotations, calibrations_of(calibration), AreaUnit::sqm);
  json::array out;
  std::vector<TakeoffRow> measured;
  for (const auto& row : rows) {
    // Rows with no measure kind are left out of both the JSON rows and the subtotal.
    if (row.measure_kind == MeasureKind::none) continue;
    measured.push_back(row);
    out.push_back(json::object{{"id", row.id},
                               {"page_index", row.page_index},
                               {"kind", row.kind_label},
                               {"label", row.label},
                               {"subject", row.subject},
                               {"measure_kind", measure_kind_name(row.measure_kind)},
                               {"quantity", optional_number(row.base_value)},
                               {"unit", row.unit},
                               {"uncalibrated", row.uncalibrated},
                               {"unit_price", optional_number(row.unit_price)},
                               {"amount", optional_number(row.amount)},
                               {"layer", row.layer}});
  }
  // Totals are summed over the measured rows only, on base quantities. The amount is null unless
  // the subtotal reports that it has one.
  const auto total = subtotal_of(measured, QuantityBasis::base);
  return {{"rows", std::move(out)},
          {"totals", json::object{{"area_m2", total.area},
                                  {"length_m", total.length},
                                  {"count", total.count},
                                  {"amount", total.has_amount ? json::value(total.amount) : json::value(nullptr)}}}};
}

}  // namespace veridraft::mcp
