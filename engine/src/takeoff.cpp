/*
 * Turns takeoff annotations into table rows and sums those rows into subtotals, subject groups and
 * a legend. derive_row classifies each annotation through shared rules and takes its quantity
 * either from the stored measurement or by measuring its points with the page calibration. It then
 * converts that quantity to display units and prices it, and derive_rows numbers the rows from 1.
 * quantity_of chooses between base and display quantities, and subtotal_of and group_by_subject
 * accumulate through one helper, so their sums agree.
 */
#include "veridraft/takeoff.hpp"

#include <cmath>
#include <map>

#include "veridraft/text_trim.hpp"

namespace veridraft {
namespace {

// Absent, NaN and infinite values all count as not a number.
bool is_number(const std::optional<double>& value) noexcept { return value && std::isfinite(*value); }

// Returns an empty view when there is no stored measurement.
std::string_view stored_type(const TakeoffAnnotation& annotation) noexcept {
  return annotation.measurement ? std::string_view{annotation.measurement->type} : std::string_view{};
}

// The facts the shared classification rules read; layer and subject are passed to them directly.
AnnotationFacts classification_facts(const TakeoffAnnotation& annotation) {
  AnnotationFacts facts;
  facts.type = annotation.type;
  facts.source = annotation.source;
  facts.geometry_type = annotation.geometry_type;
  facts.measurement_type = stored_type(annotation);
  facts.payload_has_symbol = annotation.payload_has_symbol;
  facts.payload_has_author_id = annotation.payload_has_author_id;
  return facts;
}

// Holds the row quantity in base units: square metres for area, metres for length, and 1 per
// counted item. uncalibrated marks a measurable row that had neither a stored value nor a page
// calibration.
struct Quantity {
  std::optional<double> base;
  MeasureKind kind = MeasureKind::none;
  bool uncalibrated = false;
};

Quantity measured_quantity(const TakeoffAnnotation& annotation, RowKind kind, const CalibrationMap& calibrations) {
  // The calibration is looked up lazily, only when no usable stored value exists.
  const auto calibration = [&] { return calibration_for(calibrations, annotation.file_id, annotation.page_index); };
  switch (kind) {
    case RowKind::symbol:
    case RowKind::count:
      // Each symbol or count row contributes exactly one item.
      return {1.0, MeasureKind::count, false};
    case RowKind::area: {
      // A finite stored square-metre value is used ahead of measuring the points again.
      if (annotation.measurement && is_number(annotation.measurement->value_in_sqm)) {
        return {annotation.measurement->value_in_sqm, MeasureKind::area, false};
      }
      if (const auto page = calibration()) {
        return {measure_area(annotation.points, *page)->value_in_sqm, MeasureKind::area, false};
      }
      return {std::nullopt, MeasureKind::area, true};
    }
    case RowKind::length: {
      if (annotation.measurement && is_number(annotation.measurement->value_in_mm)) {
        // Stored millimetres become metres, so 2500 mm becomes 2.5.
        return {*annotation.measurement->value_in_mm / 1000, MeasureKind::length, false};
      }
      if (const auto page = calibration()) {
        return {measure_length(annotation.points, *page)->value_in_mm / 1000, MeasureKind::length, false};
      }
      return {std::nullopt, MeasureKind::length, true};
    }
    // Any other row kind gets no quantity and MeasureKind::none.
    default:
      return {};
  }
}

// Prefers the annotation's own finite value over the stored one, and gives nullopt if neither is
// finite.
std::optional<double> first_number(const std::optional<double>& own, const std::optional<double>& stored) {
  if (is_number(own)) return own;
  if (is_number(stored)) return stored;
  return std::nullopt;
}

// Adds the row's quantity into the total for its own kind, so area, length and count never mix.
// The amount is summed only when present, and has_amount records that at least one row had one.
// Every row increments row_count, including rows without a quantity.
void add_to(TakeoffSubtotal& subtotal, const TakeoffRow& row, QuantityBasis basis) {
  if (const auto value = quantity_of(row, basis)) {
    switch (row.measure_kind) {
      case MeasureKind::area:
        subtotal.area += *value;
        break;
      case MeasureKind::length:
        subtotal.length += *value;
        break;
      case MeasureKind::count:
        subtotal.count += *value;
        break;
      case MeasureKind::none:
        break;
    }
  }
  if (row.amount) {
    subtotal.amount += *row.amount;
    subtotal.has_amount = true;
  }
  ++subtotal.row_count;
}

}  // namespace

std::string_view measure_kind_name(MeasureKind kind) noexcept {
  switch (kind) {
    case MeasureKind::area:
      return "area";
    case MeasureKind::length:
      return "length";
    case MeasureKind::count:
      return "count";
    case MeasureKind::none:
      break;
  }
  return "none";
}

TakeoffRow derive_row(const TakeoffAnnotation& annotation, int index, const CalibrationMap& calibrations,
                      AreaUnit area_unit) {
  const bool pyeong = area_unit == AreaUnit::pyeong;
  TakeoffRow row;
  row.id = annotation.id;
  row.index = index;
  row.file_id = std::string{annotation_file_id(annotation.file_id)};
  row.page_index = annotation.page_index;
  const AnnotationFacts facts = classification_facts(annotation);
  // Kind and source are both derived from these same facts, so the two classifications see
  // identical inputs.
  row.kind = display_kind_of(facts);
  row.kind_label = std::string{display_kind_label(row.kind)};
  // A blank label falls back to the kind's display label.
  row.label = is_blank(annotation.label) ? row.kind_label : annotation.label;

  const Quantity quantity = measured_quantity(annotation, row.kind, calibrations);
  row.base_value = quantity.base;
  row.measure_kind = quantity.kind;
  row.uncalibrated = quantity.uncalibrated;
  switch (quantity.kind) {
    case MeasureKind::area:
      // Area is displayed in pyeong or square metres, while base_value stays in square metres
      // either way.
      row.unit = pyeong ? "평" : "㎡";
      if (quantity.base) row.measure_value = to_display_area(*quantity.base, area_unit);
      break;
    case MeasureKind::length:
      row.unit = "m";
      row.measure_value = quantity.base;
      break;
    case MeasureKind::count:
      row.unit = "개";
      row.measure_value = quantity.base;
      break;
    case MeasureKind::none:
      break;
  }

  row.source = source_class_of(facts);
  row.source_label = std::string{source_class_label(row.source)};
  // A missing status defaults to "active" and a missing review status to "none" before their
  // labels are looked up.
  row.status = annotation.status.empty() ? "active" : annotation.status;
  row.status_label = std::string{lifecycle_status_label(row.status)};
  row.review_status = annotation.review_status.empty() ? "none" : annotation.review_status;
  row.review_status_label = std::string{review_status_info(row.review_status).label};
  // The colour is taken from the stroke, then the fill, then the source class colour.
  if (!annotation.stroke_color.empty()) {
    row.color = annotation.stroke_color;
  } else if (!annotation.fill_color.empty()) {
    row.color = annotation.fill_color;
  } else {
    row.color = std::string{source_class_color(row.source)};
  }
  row.subject = annotation_subject(annotation.subject, row.kind);

  if (is_number(annotation.unit_price)) row.unit_price = annotation.unit_price;
  // The amount is base value times unit price, set only for a non-negative price and a finite
  // product. Because base_value is in square metres, the price applies per square metre even when
  // pyeong is displayed. For example, 12.5 sqm at 30000 gives 375000.
  if (row.base_value && row.unit_price && *row.unit_price >= 0) {
    const double amount = *row.base_value * *row.unit_price;
    if (std::isfinite(amount)) row.amount = amount;
  }
  row.layer = annotation_layer(annotation.layer);

  // Perimeter, thickness and volume are kept only for area rows. A default StoredMeasurement is
  // read when none is stored, so first_number can always read its fields.
  if (row.kind == RowKind::area) {
    const StoredMeasurement none;
    const StoredMeasurement& stored = annotation.measurement ? *annotation.measurement : none;
    if (const auto perimeter_mm = first_number(annotation.perimeter, stored.perimeter_in_mm)) {
      // Perimeter is held in millimetres and shown in metres.
      row.perimeter = *perimeter_mm / 1000;
    }
    row.thickness = first_number(annotation.thickness, stored.thickness_in_m);
    row.volume = first_number(annotation.volume, stored.volume_in_m3);
  }
  row.author = annotation.author;
  // Any visibility other than "published" becomes "private".
  row.visibility = annotation.visibility == "published" ? "published" : "private";
  return row;
}

std::vector<TakeoffRow> derive_rows(std::span<const TakeoffAnnotation> annotations, const CalibrationMap& calibrations,
                                    AreaUnit area_unit) {
  std::vector<TakeoffRow> rows;
  rows.reserve(annotations.size());
  int index = 0;
  for (const TakeoffAnnotation& annotation : annotations) {
    // Pre-increment makes the first row's index 1.
    rows.push_back(derive_row(annotation, ++index, calibrations, area_unit));
  }
  return rows;
}

std::optional<double> quantity_of(const TakeoffRow& row, QuantityBasis basis) noexcept {
  // The base basis changes only area rows, giving square metres instead of the display unit.
  // Length and count rows are the same in both bases.
  return basis == QuantityBasis::base && row.measure_kind == MeasureKind::area ? row.base_value : row.measure_value;
}

TakeoffSubtotal subtotal_of(std::span<const TakeoffRow> rows, QuantityBasis basis) {
  TakeoffSubtotal subtotal;
  for (const TakeoffRow& row : rows) add_to(subtotal, row, basis);
  return subtotal;
}

std::vector<SubjectGroup> group_by_subject(std::span<const TakeoffRow> rows, QuantityBasis basis) {
  std::vector<SubjectGroup> groups;
  // Maps each subject to its index in groups, which keeps groups in first-appearance order with a
  // log-time lookup. The string_view keys point into the rows' subjects.
  std::map<std::string_view, std::size_t> group_of_subject;
  for (std::size_t position = 0; position < rows.size(); ++position) {
    const TakeoffRow& row = rows[position];
    const auto [found, inserted] = group_of_subject.try_emplace(row.subject, groups.size());
    if (inserted) groups.push_back(SubjectGroup{row.subject, {}, {}});
    SubjectGroup& group = groups[found->second];
    // Groups hold row positions into rows, not copies of the rows.
    group.rows.push_back(position);
    add_to(group.subtotal, row, basis);
  }
  return groups;
}

// Rows without a measure kind are skipped. Each subject takes the colour of its first row.
// Quantities are display values, unlike subtotals, which may use base values, and a missing value
// counts as 0.
std::vector<LegendEntry> legend_of(std::span<const TakeoffRow> rows) {
  std::vector<LegendEntry> entries;
  std::map<std::string_view, std::size_t> entry_of_subject;
  for (const TakeoffRow& row : rows) {
    if (row.measure_kind == MeasureKind::none) continue;
    const auto [found, inserted] = entry_of_subject.try_emplace(row.subject, entries.size());
    if (inserted) entries.push_back(LegendEntry{row.subject, row.color});
    LegendEntry& entry = entries[found->second];
    const double value = row.measure_value.value_or(0);
    switch (row.measure_kind) {
      case MeasureKind::area:
        entry.area += value;
        break;
      case MeasureKind::length:
        entry.length += value;
        break;
      case MeasureKind::count:
        entry.count += value;
        break;
      case MeasureKind::none:
        break;
    }
    // Volume is added from every measured row and counts as zero when absent.
    entry.volume += row.volume.value_or(0);
    if (row.amount) {
      entry.amount += *row.amount;
      entry.has_amount = true;
    }
  }
  return entries;
}

}  // namespace veridraft
