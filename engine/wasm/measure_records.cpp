/*
 * Converts measurement records between the client's camelCase JSON and engine types: readers fill
 * absent fields with NaN, zero, empty text or none, and writers build JSON for points,
 * calibrations and subtotals. Take-off rows skip the JSON tree: rows_answer drives RowWriter,
 * which appends to one string, and write_row feeds it each row's fields in a fixed order. Each
 * object needs begin_object before its first field, since name() relies on first_ to place commas.
 */
#include "measure_records.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace veridraft::wasm {
namespace {

// Just enough of a JSON writer for flat row objects.
class RowWriter {
 public:
  std::string take() { return std::move(out_); }
  void reserve(std::size_t bytes) { out_.reserve(bytes); }
  void raw(std::string_view text) { out_ += text; }

  void field(std::string_view key, std::string_view value) {
    name(key);
    quoted(value);
  }
  void field(std::string_view key, double value) {
    name(key);
    number(value);
  }
  // An empty optional writes null, so callers also use it to emit null for fields that are not
  // numbers, as write_row does for author.
  void field(std::string_view key, const std::optional<double>& value) {
    name(key);
    if (value) {
      number(*value);
    } else {
      out_ += "null";
    }
  }
  void field(std::string_view key, bool value) {
    name(key);
    out_ += value ? "true" : "false";
  }
  // Resets first_ so the object's first field gets no leading comma; objects are flat, so no
  // nesting state is kept.
  void begin_object() {
    out_ += '{';
    first_ = true;
  }
  void end_object() { out_ += '}'; }

 private:
  void name(std::string_view key) {
    if (!first_) out_ += ',';
    first_ = false;
    quoted(key);
    out_ += ':';
  }
  void quoted(std::string_view text) {
    out_ += '"';
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20) continue;
      out_.append(text.substr(start, i - start));
      char escape[8];
      if (c == '"' || c == '\\') {
        escape[0] = '\\';
        escape[1] = c;
        escape[2] = '\0';
      } else {
        std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      }
      out_ += escape;
      start = i + 1;
    }
    out_.append(text.substr(start));
    out_ += '"';
  }
  // Whole numbers print as integers; others as the shortest of 15 or 17 significant digits that
  // reads back as the same double. (printf of doubles is slow in WebAssembly: it works in long double.)
  void number(double value) {
    // NaN and infinities have no JSON form, so they are written as null.
    if (!std::isfinite(value)) {
      out_ += "null";
      return;
    }
    // Below 9e15 every whole double fits a long long exactly; -0.0 passes this test and prints as
    // 0, and 3.0 prints as 3.
    if (value == std::trunc(value) && std::fabs(value) < 9.0e15) {
      out_ += std::to_string(static_cast<long long>(value));
      return;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    // For 0.1, %.15g gives 0.1, which reads back equal and is kept; a value that 15 digits round
    // off is rewritten with 17, which reads back exactly.
    if (std::strtod(text, nullptr) != value) std::snprintf(text, sizeof text, "%.17g", value);
    out_ += text;
  }

  std::string out_;
  bool first_ = true;
};

// Keys are written in this order; index and page index go through the double overload and print as
// integers.
void write_row(RowWriter& out, const TakeoffRow& row) {
  out.begin_object();
  out.field("id", row.id);
  out.field("index", static_cast<double>(row.index));
  out.field("fileId", row.file_id);
  out.field("pageIndex", static_cast<double>(row.page_index));
  out.field("kind", display_kind_name(row.kind));
  out.field("kindLabel", row.kind_label);
  out.field("label", row.label);
  out.field("measureValue", row.measure_value);
  out.field("baseValue", row.base_value);
  out.field("measureKind", measure_kind_name(row.measure_kind));
  out.field("unit", row.unit);
  out.field("uncalibrated", row.uncalibrated);
  out.field("source", source_class_name(row.source));
  out.field("sourceLabel", row.source_label);
  out.field("status", row.status);
  out.field("statusLabel", row.status_label);
  out.field("reviewStatus", row.review_status);
  out.field("reviewStatusLabel", row.review_status_label);
  out.field("color", row.color);
  out.field("subject", row.subject);
  out.field("unitPrice", row.unit_price);
  out.field("amount", row.amount);
  out.field("layer", row.layer);
  out.field("perimeter", row.perimeter);
  out.field("thickness", row.thickness);
  out.field("volume", row.volume);
  // An empty author is written as null rather than as an empty string.
  if (row.author.empty()) {
    out.field("author", std::optional<double>{});
  } else {
    out.field("author", row.author);
  }
  out.field("visibility", row.visibility);
  out.end_object();
}

}  // namespace

// A non-array gives no points; a point that is not an object or lacks a numeric x or y keeps NaN
// there, so one point is produced per array element.
std::vector<PagePoint> points_of(const json& list) {
  std::vector<PagePoint> points;
  if (!list.is_array()) return points;
  points.reserve(list.size());
  for (const json& point : list) {
    points.push_back(PagePoint{number(point, "x").value_or(std::nan("")), number(point, "y").value_or(std::nan(""))});
  }
  return points;
}

json points_json(std::span<const PagePoint> points) {
  json list = json::array();
  for (const PagePoint& point : points) list.push_back({{"x", point.x}, {"y", point.y}});
  return list;
}

json calibration_json(const Calibration& calibration) {
  return {
      {"pdfPointsPerMm", calibration.pdf_points_per_mm},
      {"method", calibration.method == CalibrationMethod::automatic ? "auto" : "manual"},
      {"calibratedAt", calibration.calibrated_at},
      {"referencePoints", calibration.reference_points},
      {"referenceKnownMm", calibration.reference_known_mm},
  };
}

Calibration calibration_of(const json& record) {
  // A missing or non-numeric number reads as 0, and any method other than exactly auto, including
  // a missing one, reads as manual.
  return Calibration{
      number(record, "pdfPointsPerMm").value_or(0),
      text(record, "method") == "auto" ? CalibrationMethod::automatic : CalibrationMethod::manual,
      text(record, "calibratedAt"),
      number(record, "referencePoints").value_or(0),
      number(record, "referenceKnownMm").value_or(0),
  };
}

CalibrationMap calibration_map_of(const json& object) {
  CalibrationMap map;
  if (!object.is_object()) return map;
  // A non-object gives an empty map; a record that is not an object still yields an entry with
  // every field at its default.
  for (const auto& [key, record] : object.items()) map.emplace(key, calibration_of(record));
  return map;
}

TakeoffAnnotation annotation_of(const json& record) {
  TakeoffAnnotation annotation;
  annotation.id = text(record, "id");
  annotation.type = text(record, "type");
  annotation.source = text(record, "source");
  annotation.status = text(record, "status");
  annotation.file_id = text(record, "fileId");
  const double page = number(record, "pageIndex").value_or(0);
  // A page index below 0, above INT_MAX, or NaN (which fails both comparisons) becomes page 0;
  // fractions truncate, so 2.7 reads as page 2.
  annotation.page_index = page >= 0 && page <= std::numeric_limits<int>::max() ? static_cast<int>(page) : 0;
  if (const json* geometry = member(record, "geometry")) {
    annotation.geometry_type = text(*geometry, "type");
    if (const json* points = member(*geometry, "points")) annotation.points = points_of(*points);
  }
  if (const json* style = member(record, "style")) {
    annotation.stroke_color = text(*style, "strokeColor");
    annotation.fill_color = text(*style, "fillColor");
  }
  annotation.label = text(record, "label");
  annotation.subject = text(record, "subject");
  annotation.review_status = text(record, "reviewStatus");
  annotation.layer = text(record, "layer");
  annotation.unit_price = number(record, "unitPrice");
  annotation.perimeter = number(record, "perimeter");
  annotation.thickness = number(record, "thickness");
  annotation.volume = number(record, "volume");
  annotation.author = text(record, "author");
  annotation.visibility = text(record, "visibility");
  if (const json* payload = member(record, "payload")) {
    // Only presence matters: a non-null symbolId or symbol of any type sets the flag.
    annotation.payload_has_symbol = member(*payload, "symbolId") != nullptr || member(*payload, "symbol") != nullptr;
    annotation.payload_has_author_id = member(*payload, "authorId") != nullptr;
    // A measurement that is not an object leaves the annotation without one; inside it, each
    // missing value stays none.
    if (const json* measurement = member(*payload, "measurement"); measurement && measurement->is_object()) {
      annotation.measurement = StoredMeasurement{
          text(*measurement, "type"),           number(*measurement, "valueInMm"),
          number(*measurement, "valueInSqm"),   number(*measurement, "perimeterInMm"),
          number(*measurement, "thicknessInM"), number(*measurement, "volumeInM3"),
      };
    }
  }
  return annotation;
}

json subtotal_json(const TakeoffSubtotal& subtotal) {
  return {
      {"area", subtotal.area},     {"length", subtotal.length},        {"count", subtotal.count},
      {"amount", subtotal.amount}, {"hasAmount", subtotal.has_amount}, {"rowCount", subtotal.row_count},
  };
}

std::string rows_answer(std::span<const TakeoffRow> rows) {
  RowWriter out;
  // Reserves 600 bytes per row plus 16 for the envelope; 100 rows reserve 60016 bytes.
  out.reserve(rows.size() * 600 + 16);
  out.raw("{\"ok\":[");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) out.raw(",");
    write_row(out, rows[i]);
  }
  out.raw("]}");
  return out.take();
}

}  // namespace veridraft::wasm
