#pragma once

// Take-off rows derived from annotations, with subject groups, subtotals and the legend.
// Pure functions on values; safe to call from any thread.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "veridraft/annotation_rules.hpp"
#include "veridraft/calibration.hpp"
#include "veridraft/measurement.hpp"
#include "veridraft/page_point.hpp"

namespace veridraft {

// The stored `payload.measurement` of an annotation, as far as the take-off reads it.
struct StoredMeasurement {
  std::string type;  // "area", "length", "count", or anything else
  std::optional<double> value_in_mm;
  std::optional<double> value_in_sqm;
  std::optional<double> perimeter_in_mm;
  std::optional<double> thickness_in_m;
  std::optional<double> volume_in_m3;
};

// The fields of an annotation a take-off row reads. Empty text means absent.
struct TakeoffAnnotation {
  std::string id;
  std::string type;
  std::string source;   // "user" or "ai"
  std::string status;   // "active", "pending", "accepted", "edited", "rejected"
  std::string file_id;  // empty = "f0"
  int page_index = 0;
  std::string geometry_type;
  std::vector<PagePoint> points;
  std::string stroke_color;
  std::string fill_color;
  std::string label;
  std::string subject;
  std::string review_status;  // empty = "none"
  std::string layer;
  std::optional<double> unit_price;
  std::optional<double> perimeter;  // mm
  std::optional<double> thickness;  // m
  std::optional<double> volume;     // m³
  std::string author;
  std::string visibility;              // empty = "private"
  bool payload_has_symbol = false;     // payload `symbolId` or `symbol`
  bool payload_has_author_id = false;  // payload `authorId`: a collaborator's markup
  std::optional<StoredMeasurement> measurement;
};

// A row's kind is the annotation's display kind; its labels and default subject come from there.
using RowKind = DisplayKind;
enum class MeasureKind { area, length, count, none };

std::string_view measure_kind_name(MeasureKind kind) noexcept;  // "area", "length", "count", "none"

struct TakeoffRow {
  std::string id;
  int index = 0;  // 1-based position in the derived list, fixed before filtering and sorting
  std::string file_id;
  int page_index = 0;
  RowKind kind = RowKind::other;
  std::string kind_label;
  std::string label;
  std::optional<double> measure_value;  // in the display unit (㎡ or 평, m, 개)
  std::optional<double> base_value;     // in the base unit (㎡, m, 개), whatever the display unit
  MeasureKind measure_kind = MeasureKind::none;
  std::string unit;  // "㎡", "평", "m", "개" or ""
  bool uncalibrated = false;
  SourceClass source = SourceClass::user;
  std::string source_label;
  std::string status;
  std::string status_label;
  std::string review_status;
  std::string review_status_label;
  std::string color;
  std::string subject;
  std::optional<double> unit_price;
  std::optional<double> amount;  // base_value × unit_price, so the display unit never changes money
  std::string layer;
  std::optional<double> perimeter;  // m, area rows only
  std::optional<double> thickness;  // m, area rows only
  std::optional<double> volume;     // m³, area rows only
  std::string author;
  std::string visibility;
};

// One take-off row. The quantity uses the stored measurement, else the calibration of the
// annotation's own file page from `calibrations`; `area_unit` is ㎡ unless it is pyeong.
TakeoffRow derive_row(const TakeoffAnnotation& annotation, int index, const CalibrationMap& calibrations,
                      AreaUnit area_unit);

// derive_row over a list, indices 1…n in list order.
std::vector<TakeoffRow> derive_rows(std::span<const TakeoffAnnotation> annotations, const CalibrationMap& calibrations,
                                    AreaUnit area_unit);

// Which of a row's quantities to add up: as displayed (㎡ or 평), or in the base unit (㎡).
enum class QuantityBasis { display, base };

// The row's quantity on a basis; only area rows differ between the two.
std::optional<double> quantity_of(const TakeoffRow& row, QuantityBasis basis) noexcept;

struct TakeoffSubtotal {
  double area = 0;  // on the chosen basis
  double length = 0;
  double count = 0;
  double amount = 0;
  bool has_amount = false;
  std::size_t row_count = 0;
};

// Sums of the rows' quantities by measure kind and of the amounts that exist.
TakeoffSubtotal subtotal_of(std::span<const TakeoffRow> rows, QuantityBasis basis = QuantityBasis::display);

struct SubjectGroup {
  std::string subject;
  std::vector<std::size_t> rows;  // positions in the list that was grouped, in its order
  TakeoffSubtotal subtotal;
};

// Rows split by subject, groups in order of each subject's first row.
std::vector<SubjectGroup> group_by_subject(std::span<const TakeoffRow> rows,
                                           QuantityBasis basis = QuantityBasis::display);

struct LegendEntry {
  std::string subject;
  std::string color;  // of the subject's first row
  double area = 0;
  double volume = 0;
  double length = 0;
  double count = 0;
  double amount = 0;
  bool has_amount = false;
};

// The legend's entries per subject in order of first appearance; rows without a quantity kind are
// skipped. Each row brings its own page's calibration, so pages at different scales add up right.
std::vector<LegendEntry> legend_of(std::span<const TakeoffRow> rows);

}  // namespace veridraft
