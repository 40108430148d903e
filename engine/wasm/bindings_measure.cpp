// Measurement, take-off and automatic fill for JavaScript. Records cross as JSON text in an envelope
// ({"ok": value} or {"error": message}); page bitmaps stay in the module heap (FillSnapshot), never
// copied through strings.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "veridraft/area_fill.hpp"
#include "veridraft/calibration.hpp"
#include "veridraft/measurement.hpp"
#include "veridraft/number_format.hpp"
#include "veridraft/takeoff.hpp"
#include "veridraft/takeoff_csv.hpp"

namespace {

using nlohmann::json;
using namespace veridraft;

// --- JSON envelope and lenient readers (absent, null and wrong-typed fields read as absent) ---

std::string dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }
std::string ok(const json& value) { return dump(json{{"ok", value}}); }
std::string error(const std::string& message) { return dump(json{{"error", message}}); }

std::optional<json> parse(const std::string& text) {
  json value = json::parse(text, nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

const json* member(const json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

std::string text(const json& object, const char* key) {
  const json* value = member(object, key);
  return value && value->is_string() ? value->get<std::string>() : std::string{};
}

std::optional<double> number(const json& object, const char* key) {
  const json* value = member(object, key);
  if (!value || !value->is_number()) return std::nullopt;
  return value->get<double>();
}

std::optional<double> finite(double value) {
  return std::isfinite(value) ? std::optional<double>{value} : std::nullopt;
}

std::vector<PagePoint> points_of(const json& list) {
  std::vector<PagePoint> points;
  if (!list.is_array()) return points;
  points.reserve(list.size());
  for (const json& point : list) {
    points.push_back(PagePoint{number(point, "x").value_or(std::nan("")), number(point, "y").value_or(std::nan(""))});
  }
  return points;
}

json points_json(const std::vector<PagePoint>& points) {
  json list = json::array();
  for (const PagePoint& point : points) list.push_back({{"x", point.x}, {"y", point.y}});
  return list;
}

// --- Calibration ---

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
  return Calibration{
      number(record, "pdfPointsPerMm").value_or(0),
      text(record, "method") == "auto" ? CalibrationMethod::automatic : CalibrationMethod::manual,
      text(record, "calibratedAt"),
      number(record, "referencePoints").value_or(0),
      number(record, "referenceKnownMm").value_or(0),
  };
}

std::string outcome_json(const CalibrationOutcome& outcome) {
  return outcome.calibration ? ok(calibration_json(*outcome.calibration)) : error(outcome.error);
}

std::string calibration_manual(double x1, double y1, double x2, double y2, double known_mm, std::string at) {
  return outcome_json(make_manual_calibration({x1, y1}, {x2, y2}, known_mm, std::move(at)));
}

std::string calibration_standard(std::string key, std::string at) {
  return outcome_json(calibration_from_standard_scale(key, std::move(at)));
}

std::string standard_scales_json() {
  json list = json::array();
  for (const StandardScale& scale : standard_scales()) {
    list.push_back({{"key", scale.key}, {"ratio", scale.ratio}, {"pdfPointsPerMm", scale.pdf_points_per_mm}});
  }
  return ok(list);
}

std::string detected_scale(std::string text) {
  const auto key = parse_detected_scale(text);
  return key ? std::string{*key} : std::string{};
}

// The sheet's stored calibrations: an object keyed by page index, or a list, in stored order.
std::string scale_summary(std::string stored) {
  const auto value = parse(stored);
  std::vector<Calibration> calibrations;
  if (value && (value->is_object() || value->is_array())) {
    for (const json& record : *value) calibrations.push_back(calibration_of(record));
  }
  return sheet_scale_summary(calibrations);
}

CalibrationMap calibration_map_of(const json& object) {
  CalibrationMap map;
  if (!object.is_object()) return map;
  for (const auto& [key, record] : object.items()) map.emplace(key, calibration_of(record));
  return map;
}

std::string calibration_for_page(std::string calibrations_text, std::string file_id, int page_index) {
  const auto calibrations = parse(calibrations_text);
  if (!calibrations || !calibrations->is_object()) return error("Malformed calibration map");
  const auto found = calibration_for(calibration_map_of(*calibrations), file_id, page_index);
  return found ? ok(calibration_json(*found)) : ok(nullptr);
}

// --- Measurement ---

Calibration at_scale(double pdf_points_per_mm) {
  Calibration calibration;
  calibration.pdf_points_per_mm = pdf_points_per_mm;
  return calibration;
}

std::string measure_length_json(std::string points, double pdf_points_per_mm, std::string unit) {
  const auto list = parse(points);
  const auto length_unit = parse_length_unit(unit);
  if (!list || !list->is_array()) return error("Malformed point list");
  if (!length_unit) return error("Unknown length unit: " + unit);
  const auto result = measure_length(points_of(*list), at_scale(pdf_points_per_mm), *length_unit);
  if (!result) return ok(nullptr);
  return ok({
      {"type", "length"},
      {"points", points_json(result->points)},
      {"valueInMm", result->value_in_mm},
      {"displayValue", result->display_value},
      {"unit", length_unit_name(result->unit)},
  });
}

std::string measure_area_json(std::string points, double pdf_points_per_mm, std::string unit, double thickness) {
  const auto list = parse(points);
  const auto area_unit = parse_area_unit(unit);
  if (!list || !list->is_array()) return error("Malformed point list");
  if (!area_unit) return error("Unknown area unit: " + unit);
  const auto result = measure_area(points_of(*list), at_scale(pdf_points_per_mm), *area_unit, finite(thickness));
  if (!result) return ok(nullptr);
  json record{
      {"type", "area"},
      {"polygon", points_json(result->polygon)},
      {"valueInSqm", result->value_in_sqm},
      {"displayValue", result->display_value},
      {"unit", area_unit_name(result->unit)},
      {"perimeterInMm", result->perimeter_in_mm},
  };
  if (result->thickness_in_m) record["thicknessInM"] = *result->thickness_in_m;
  if (result->volume_in_m3) record["volumeInM3"] = *result->volume_in_m3;
  return ok(record);
}

// The take-off display of an area: pyeong, or square metres for any other unit.
std::string display_area(double area_sqm, std::string unit) {
  const AreaUnit display = parse_area_unit(unit) == AreaUnit::pyeong ? AreaUnit::pyeong : AreaUnit::sqm;
  return ok({{"value", to_display_area(area_sqm, display)}, {"unit", area_unit_symbol(display)}});
}

std::string quantity_text(double value, bool is_count) { return format_quantity(finite(value), is_count); }
std::string money_text(double value) { return format_money(finite(value)); }

// --- Take-off ---

TakeoffAnnotation annotation_of(const json& record) {
  TakeoffAnnotation annotation;
  annotation.id = text(record, "id");
  annotation.type = text(record, "type");
  annotation.source = text(record, "source");
  annotation.status = text(record, "status");
  annotation.file_id = text(record, "fileId");
  const double page = number(record, "pageIndex").value_or(0);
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
    annotation.payload_has_symbol = member(*payload, "symbolId") != nullptr || member(*payload, "symbol") != nullptr;
    annotation.payload_has_author_id = member(*payload, "authorId") != nullptr;
    if (const json* measurement = member(*payload, "measurement"); measurement && measurement->is_object()) {
      annotation.measurement = StoredMeasurement{
          text(*measurement, "type"),          number(*measurement, "valueInMm"),
          number(*measurement, "valueInSqm"),  number(*measurement, "perimeterInMm"),
          number(*measurement, "thicknessInM"), number(*measurement, "volumeInM3"),
      };
    }
  }
  return annotation;
}

// Rows are the largest answer (thousands per sheet): written straight to text instead of through a
// JSON tree, which costs most of the time of a take-off in WebAssembly.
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
    if (!std::isfinite(value)) {
      out_ += "null";
      return;
    }
    if (value == std::trunc(value) && std::fabs(value) < 9.0e15) {
      out_ += std::to_string(static_cast<long long>(value));
      return;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    if (std::strtod(text, nullptr) != value) std::snprintf(text, sizeof text, "%.17g", value);
    out_ += text;
  }

  std::string out_;
  bool first_ = true;
};

void write_row(RowWriter& out, const TakeoffRow& row) {
  out.begin_object();
  out.field("id", row.id);
  out.field("index", static_cast<double>(row.index));
  out.field("fileId", row.file_id);
  out.field("pageIndex", static_cast<double>(row.page_index));
  out.field("kind", row_kind_name(row.kind));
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
  if (row.author.empty()) {
    out.field("author", std::optional<double>{});
  } else {
    out.field("author", row.author);
  }
  out.field("visibility", row.visibility);
  out.end_object();
}

json subtotal_json(const TakeoffSubtotal& subtotal) {
  return {
      {"area", subtotal.area},          {"length", subtotal.length},         {"count", subtotal.count},
      {"amount", subtotal.amount},      {"hasAmount", subtotal.has_amount}, {"rowCount", subtotal.row_count},
  };
}

// The rows of one derivation, kept in the engine so that the client's filtered and sorted views are
// summarised and exported by row position instead of sending every row back.
class TakeoffTable {
 public:
  std::string derive(std::string annotations_text, std::string calibrations_text, std::string area_unit) {
    const auto annotations = parse(annotations_text);
    const auto calibrations = parse(calibrations_text);
    if (!annotations || !annotations->is_array()) return error("Malformed annotation list");
    if (!calibrations || !calibrations->is_object()) return error("Malformed calibration map");
    std::vector<TakeoffAnnotation> records;
    records.reserve(annotations->size());
    for (const json& record : *annotations) records.push_back(annotation_of(record));
    rows_ = derive_rows(records, calibration_map_of(*calibrations),
                        parse_area_unit(area_unit).value_or(AreaUnit::sqm));

    RowWriter out;
    out.reserve(rows_.size() * 600 + 16);
    out.raw("{\"ok\":[");
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      if (i > 0) out.raw(",");
      write_row(out, rows_[i]);
    }
    out.raw("]}");
    return out.take();
  }

  std::string summary(std::string positions_text) const {
    const auto rows = pick(positions_text);
    if (!rows) return error("Malformed take-off row positions");
    json groups = json::array();
    for (const SubjectGroup& group : group_by_subject(*rows)) {
      groups.push_back({{"subject", group.subject}, {"rows", group.rows}, {"subtotal", subtotal_json(group.subtotal)}});
    }
    json legend = json::array();
    for (const LegendEntry& entry : legend_of(*rows)) {
      legend.push_back({
          {"subject", entry.subject}, {"color", entry.color},   {"area", entry.area},
          {"volume", entry.volume},   {"length", entry.length}, {"count", entry.count},
          {"amount", entry.amount},   {"hasAmount", entry.has_amount},
      });
    }
    return ok({{"totals", subtotal_json(subtotal_of(*rows))}, {"groups", groups}, {"legend", legend}});
  }

  std::string csv(std::string positions_text, bool grouped) const {
    const auto rows = pick(positions_text);
    if (!rows) return error("Malformed take-off row positions");
    return ok(export_takeoff_csv(*rows, grouped));
  }

 private:
  // The rows at the given 0-based positions, in that order.
  std::optional<std::vector<TakeoffRow>> pick(const std::string& positions_text) const {
    const auto positions = parse(positions_text);
    if (!positions || !positions->is_array()) return std::nullopt;
    std::vector<TakeoffRow> picked;
    picked.reserve(positions->size());
    for (const json& position : *positions) {
      if (!position.is_number_unsigned() || position.get<std::size_t>() >= rows_.size()) return std::nullopt;
      picked.push_back(rows_[position.get<std::size_t>()]);
    }
    return picked;
  }

  std::vector<TakeoffRow> rows_;
};

// --- Automatic fill ---

std::string_view fill_status_name(FillStatus status) {
  switch (status) {
    case FillStatus::filled: return "filled";
    case FillStatus::no_image: return "noImage";
    case FillStatus::seed_outside: return "seedOutside";
    case FillStatus::seed_on_boundary: return "seedOnBoundary";
    case FillStatus::open_region: return "openRegion";
  }
  return "noImage";
}

// A page bitmap held in the module heap: the client writes its pixels once through pixels() and
// fills as often as the user clicks.
class FillSnapshot {
 public:
  FillSnapshot(int width, int height)
      : width_(std::max(width, 0)),
        height_(std::max(height, 0)),
        rgba_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0) {}

  int width() const { return width_; }
  int height() const { return height_; }

  // A view of the bytes in the heap; it is invalidated when the heap grows, so take it anew each time.
  emscripten::val pixels() { return emscripten::val(emscripten::typed_memory_view(rgba_.size(), rgba_.data())); }

  std::string fill(double seed_x, double seed_y, double scale, int threshold) const {
    const AreaFill result = fill_area_outline(RgbaImage{rgba_, width_, height_}, {seed_x, seed_y}, scale, threshold);
    return ok({
        {"status", fill_status_name(result.status)},
        {"polygon", points_json(result.polygon)},
        {"filledPixels", result.filled_pixels},
    });
  }

 private:
  int width_;
  int height_;
  std::vector<std::uint8_t> rgba_;
};

}  // namespace

EMSCRIPTEN_BINDINGS(veridraft_measure) {
  using emscripten::function;
  function("measureCalibrationManual", &calibration_manual);
  function("measureCalibrationStandard", &calibration_standard);
  function("measureStandardScales", &standard_scales_json);
  function("measureScaleRatio", &scale_ratio);
  function("measureScaleLabel", &scale_label);
  function("measureParseDetectedScale", &detected_scale);
  function("measureSheetScaleSummary", &scale_summary);
  function("measureCalibrationFor", &calibration_for_page);
  function("measureLength", &measure_length_json);
  function("measureArea", &measure_area_json);
  function("measureVolumeOf", &volume_of);
  function("measureToDisplayArea", &display_area);
  function("measureFormatFixed", &format_fixed);
  function("measureFormatQuantity", &quantity_text);
  function("measureFormatMoney", &money_text);
  function("measureTakeoffCsvFileName", &takeoff_csv_file_name);
  emscripten::class_<TakeoffTable>("MeasureTakeoffTable")
      .constructor<>()
      .function("derive", &TakeoffTable::derive)
      .function("summary", &TakeoffTable::summary)
      .function("csv", &TakeoffTable::csv);
  emscripten::class_<FillSnapshot>("MeasureFillSnapshot")
      .constructor<int, int>()
      .function("width", &FillSnapshot::width)
      .function("height", &FillSnapshot::height)
      .function("pixels", &FillSnapshot::pixels)
      .function("fill", &FillSnapshot::fill);
}
