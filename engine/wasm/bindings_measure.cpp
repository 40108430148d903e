// Measurement, take-off and automatic fill for JavaScript. Small records cross as JSON text in an
// envelope ({"ok": value} or {"error": message}); take-off annotations and rows cross as flat arrays
// (takeoff_records.hpp), and page bitmaps stay in the module heap (FillSnapshot), never copied
// through strings.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json_fields.hpp"
#include "measure_records.hpp"
#include "takeoff_records.hpp"
#include "veridraft/area_fill.hpp"
#include "veridraft/calibration.hpp"
#include "veridraft/measurement.hpp"
#include "veridraft/number_format.hpp"
#include "veridraft/takeoff.hpp"
#include "veridraft/takeoff_csv.hpp"

namespace {

using namespace veridraft;
using namespace veridraft::wasm;

std::optional<double> finite(double value) {
  return std::isfinite(value) ? std::optional<double>{value} : std::nullopt;
}

// --- Calibration ---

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
  const auto summary = sheet_scale_summary(calibrations);
  return json{{"firstLabel", summary.first_label}, {"distinct", summary.distinct}}.dump();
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

// Take-off annotations kept in the engine between derivations, in slots the client numbers: a
// record crosses the boundary once, when the client first sees its annotation object.
class TakeoffRecords {
 public:
  // Stores the annotations of the records (takeoff_records.hpp) in the given slots, one slot per
  // annotation. Answers "" or the error's message; on error nothing is stored.
  std::string put(emscripten::val slots_array, emscripten::val fields, emscripten::val numbers, emscripten::val points,
                  std::string text, emscripten::val lengths) {
    const auto slots = emscripten::convertJSArrayToNumberVector<std::int32_t>(slots_array);
    auto annotations = annotations_of(AnnotationRecords{
        emscripten::convertJSArrayToNumberVector<std::int32_t>(fields),
        emscripten::convertJSArrayToNumberVector<double>(numbers),
        emscripten::convertJSArrayToNumberVector<double>(points),
        std::move(text),
        emscripten::convertJSArrayToNumberVector<std::uint32_t>(lengths),
    });
    if (!annotations || annotations->size() != slots.size()) return "Malformed annotation records";
    for (const std::int32_t slot : slots) {
      if (slot < 0 || slot > kMaxSlot) return "Malformed annotation slots";
    }
    for (std::size_t i = 0; i < slots.size(); ++i) {
      const auto slot = static_cast<std::size_t>(slots[i]);
      if (slot >= slots_.size()) slots_.resize(slot + 1);
      slots_[slot] = std::move((*annotations)[i]);
    }
    return {};
  }

  // Empties the given slots (their annotation objects are gone); others are ignored.
  void release(emscripten::val slots_array) {
    for (const std::int32_t slot : emscripten::convertJSArrayToNumberVector<std::int32_t>(slots_array)) {
      if (slot >= 0 && static_cast<std::size_t>(slot) < slots_.size()) slots_[static_cast<std::size_t>(slot)] = {};
    }
  }

  // The annotation in a slot, or none for a slot never filled.
  const TakeoffAnnotation* at(std::int32_t slot) const {
    return slot >= 0 && static_cast<std::size_t>(slot) < slots_.size() ? &slots_[static_cast<std::size_t>(slot)]
                                                                       : nullptr;
  }

 private:
  static constexpr std::int32_t kMaxSlot = 1 << 24;
  std::vector<TakeoffAnnotation> slots_;
};

// The rows of one derivation, kept in the engine so that the client's filtered and sorted views are
// summarised and exported by row position instead of sending every row back.
class TakeoffTable {
 public:
  // Rows from the annotations in the given slots of `records`, in that order; afterwards the row
  // records are read through rowFields(), rowNumbers(), rowText() and rowLengths(). Answers "" or
  // the error's message.
  std::string derive(const TakeoffRecords& records, emscripten::val order, std::string calibrations_text,
                     std::string area_unit) {
    const auto calibrations = parse(calibrations_text);
    if (!calibrations || !calibrations->is_object()) return "Malformed calibration map";
    const CalibrationMap calibration_map = calibration_map_of(*calibrations);
    const AreaUnit unit = parse_area_unit(area_unit).value_or(AreaUnit::sqm);
    const auto slots = emscripten::convertJSArrayToNumberVector<std::int32_t>(order);
    std::vector<TakeoffRow> rows;
    rows.reserve(slots.size());
    for (const std::int32_t slot : slots) {
      const TakeoffAnnotation* annotation = records.at(slot);
      if (!annotation) return "Unknown annotation slot";
      rows.push_back(derive_row(*annotation, static_cast<int>(rows.size()) + 1, calibration_map, unit));
    }
    rows_ = std::move(rows);
    records_ = row_records(rows_);
    return {};
  }

  // The same from a JSON annotation list, answering the rows as JSON: the form this table spoke
  // before row records, kept as the benchmark's yardstick.
  std::string derive_json(std::string annotations_text, std::string calibrations_text, std::string area_unit) {
    const auto annotations = parse(annotations_text);
    const auto calibrations = parse(calibrations_text);
    if (!annotations || !annotations->is_array()) return error("Malformed annotation list");
    if (!calibrations || !calibrations->is_object()) return error("Malformed calibration map");
    std::vector<TakeoffAnnotation> records;
    records.reserve(annotations->size());
    for (const json& record : *annotations) records.push_back(annotation_of(record));
    rows_ = derive_rows(records, calibration_map_of(*calibrations), parse_area_unit(area_unit).value_or(AreaUnit::sqm));
    return rows_answer(rows_);
  }

  // Views of the heap, invalidated when it grows: read each before calling into the module again.
  emscripten::val row_fields() const { return view(records_.fields); }
  emscripten::val row_numbers() const { return view(records_.numbers); }
  emscripten::val row_text() const { return view(records_.text); }
  emscripten::val row_lengths() const { return view(records_.lengths); }

  // Totals, groups and legend of the rows at the given 0-based positions (an Int32Array).
  std::string summary(emscripten::val positions) const {
    const auto rows = pick(positions);
    if (!rows) return error("Malformed take-off row positions");
    json groups = json::array();
    for (const SubjectGroup& group : group_by_subject(*rows)) {
      groups.push_back({{"subject", group.subject}, {"rows", group.rows}, {"subtotal", subtotal_json(group.subtotal)}});
    }
    json legend = json::array();
    for (const LegendEntry& entry : legend_of(*rows)) {
      legend.push_back({
          {"subject", entry.subject},
          {"color", entry.color},
          {"area", entry.area},
          {"volume", entry.volume},
          {"length", entry.length},
          {"count", entry.count},
          {"amount", entry.amount},
          {"hasAmount", entry.has_amount},
      });
    }
    return ok({{"totals", subtotal_json(subtotal_of(*rows))}, {"groups", groups}, {"legend", legend}});
  }

  // Writes the CSV of the rows at the given positions, read as UTF-8 bytes through csvText(); false
  // when a position is not a row of this table.
  bool csv(emscripten::val positions, bool grouped) {
    const auto rows = pick(positions);
    if (!rows) return false;
    csv_ = export_takeoff_csv(*rows, grouped);
    return true;
  }

  emscripten::val csv_text() const { return view(csv_); }

 private:
  template <typename Container>
  static emscripten::val view(const Container& items) {
    return emscripten::val(emscripten::typed_memory_view(items.size(), items.data()));
  }
  // Text as a Uint8Array for TextDecoder.
  static emscripten::val view(const std::string& text) {
    return emscripten::val(
        emscripten::typed_memory_view(text.size(), reinterpret_cast<const unsigned char*>(text.data())));
  }

  // The rows at the given positions, in that order.
  std::optional<std::vector<TakeoffRow>> pick(const emscripten::val& positions_array) const {
    const auto positions = emscripten::convertJSArrayToNumberVector<std::int32_t>(positions_array);
    std::vector<TakeoffRow> picked;
    picked.reserve(positions.size());
    for (const std::int32_t position : positions) {
      if (position < 0 || static_cast<std::size_t>(position) >= rows_.size()) return std::nullopt;
      picked.push_back(rows_[static_cast<std::size_t>(position)]);
    }
    return picked;
  }

  std::vector<TakeoffRow> rows_;
  RowRecords records_;
  std::string csv_;
};

// --- Automatic fill ---

std::string_view fill_status_name(FillStatus status) {
  switch (status) {
    case FillStatus::filled:
      return "filled";
    case FillStatus::no_image:
      return "noImage";
    case FillStatus::seed_outside:
      return "seedOutside";
    case FillStatus::seed_on_boundary:
      return "seedOnBoundary";
    case FillStatus::open_region:
      return "openRegion";
    case FillStatus::region_too_large:
      return "regionTooLarge";
    case FillStatus::region_too_small:
      return "regionTooSmall";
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

// A CSV document of a JSON array of lines of text cells; cells of other types are left empty.
std::string csv_document_json(const std::string& lines_json) {
  std::vector<std::vector<std::string>> lines;
  const auto parsed = wasm::parse(lines_json);
  if (parsed && parsed->is_array()) {
    for (const auto& line : *parsed) {
      auto& cells = lines.emplace_back();
      if (!line.is_array()) continue;
      for (const auto& cell : line) cells.push_back(cell.is_string() ? cell.get<std::string>() : std::string{});
    }
  }
  return csv_document(lines);
}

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
  function("measureCsvDocument", &csv_document_json);
  emscripten::class_<TakeoffRecords>("MeasureTakeoffRecords")
      .constructor<>()
      .function("put", &TakeoffRecords::put)
      .function("release", &TakeoffRecords::release);
  emscripten::class_<TakeoffTable>("MeasureTakeoffTable")
      .constructor<>()
      .function("derive", &TakeoffTable::derive)
      .function("deriveJson", &TakeoffTable::derive_json)
      .function("rowFields", &TakeoffTable::row_fields)
      .function("rowNumbers", &TakeoffTable::row_numbers)
      .function("rowText", &TakeoffTable::row_text)
      .function("rowLengths", &TakeoffTable::row_lengths)
      .function("summary", &TakeoffTable::summary)
      .function("csv", &TakeoffTable::csv)
      .function("csvText", &TakeoffTable::csv_text);
  emscripten::class_<FillSnapshot>("MeasureFillSnapshot")
      .constructor<int, int>()
      .function("width", &FillSnapshot::width)
      .function("height", &FillSnapshot::height)
      .function("pixels", &FillSnapshot::pixels)
      .function("fill", &FillSnapshot::fill);
}
