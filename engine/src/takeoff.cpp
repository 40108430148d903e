#include "veridraft/takeoff.hpp"

#include <cmath>
#include <map>
#include <utility>

namespace veridraft {
namespace {

struct KindInfo {
  RowKind kind;
  std::string_view name;
  std::string_view label;
  std::string_view subject;
};

constexpr KindInfo kKinds[] = {
    {RowKind::rect, "rect", "사각형", "주석"},           {RowKind::area, "area", "측정-면적", "측정"},
    {RowKind::length, "length", "측정-길이", "측정"},    {RowKind::count, "count", "카운트", "카운트"},
    {RowKind::dimension, "dimension", "치수", "측정"},   {RowKind::text, "text", "텍스트", "주석"},
    {RowKind::ai, "ai", "AI제안", "AI"},                 {RowKind::symbol, "symbol", "심볼", "심볼"},
    {RowKind::cloud, "cloud", "구름형", "주석"},         {RowKind::callout, "callout", "말풍선", "주석"},
    {RowKind::arrow, "arrow", "화살표", "주석"},         {RowKind::highlight, "highlight", "형광펜", "주석"},
    {RowKind::oval, "oval", "타원", "주석"},             {RowKind::polyline, "polyline", "폴리라인", "측정"},
    {RowKind::other, "other", "기타", "주석"},
};

const KindInfo& info(RowKind kind) noexcept {
  for (const KindInfo& entry : kKinds) {
    if (entry.kind == kind) return entry;
  }
  return kKinds[std::size(kKinds) - 1];
}

constexpr std::pair<std::string_view, std::string_view> kStatusLabels[] = {
    {"active", "활성"}, {"pending", "검토중"}, {"accepted", "승인"}, {"edited", "수정됨"}, {"rejected", "반려"},
};

constexpr std::pair<std::string_view, std::string_view> kReviewLabels[] = {
    {"none", "—"},      {"inReview", "검토중"},  {"approved", "승인"},         {"rejected", "반려"},
    {"completed", "완료"}, {"cancelled", "취소"}, {"reviseNeeded", "수정필요"},
};

std::string_view trim(std::string_view text) noexcept {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool is_number(const std::optional<double>& value) noexcept { return value && std::isfinite(*value); }

std::string_view stored_type(const TakeoffAnnotation& annotation) noexcept {
  return annotation.measurement ? std::string_view{annotation.measurement->type} : std::string_view{};
}

SourceClass source_of(const TakeoffAnnotation& annotation) noexcept {
  if (annotation.payload_has_author_id && annotation.source != "ai") return SourceClass::collab;
  if (annotation.source == "ai" || annotation.type == "ai-suggestion") return SourceClass::ai;
  return SourceClass::user;
}

std::string_view source_colour(SourceClass source) noexcept {
  switch (source) {
    case SourceClass::ai: return "#8B5CF6";
    case SourceClass::collab: return "#22C55E";
    case SourceClass::user: break;
  }
  return "#3B82F6";
}

struct Quantity {
  std::optional<double> base;
  MeasureKind kind = MeasureKind::none;
  bool uncalibrated = false;
};

Quantity measured_quantity(const TakeoffAnnotation& annotation, RowKind kind, const CalibrationMap& calibrations) {
  const auto calibration = [&] { return calibration_for(calibrations, annotation.file_id, annotation.page_index); };
  switch (kind) {
    case RowKind::symbol:
    case RowKind::count: return {1.0, MeasureKind::count, false};
    case RowKind::area: {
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
        return {*annotation.measurement->value_in_mm / 1000, MeasureKind::length, false};
      }
      if (const auto page = calibration()) {
        return {measure_length(annotation.points, *page)->value_in_mm / 1000, MeasureKind::length, false};
      }
      return {std::nullopt, MeasureKind::length, true};
    }
    default: return {};
  }
}

std::optional<double> first_number(const std::optional<double>& own, const std::optional<double>& stored) {
  if (is_number(own)) return own;
  if (is_number(stored)) return stored;
  return std::nullopt;
}

void add_to(TakeoffSubtotal& subtotal, const TakeoffRow& row, QuantityBasis basis) {
  if (const auto value = quantity_of(row, basis)) {
    switch (row.measure_kind) {
      case MeasureKind::area: subtotal.area += *value; break;
      case MeasureKind::length: subtotal.length += *value; break;
      case MeasureKind::count: subtotal.count += *value; break;
      case MeasureKind::none: break;
    }
  }
  if (row.amount) {
    subtotal.amount += *row.amount;
    subtotal.has_amount = true;
  }
  ++subtotal.row_count;
}

}  // namespace

std::string_view row_kind_name(RowKind kind) noexcept { return info(kind).name; }
std::string_view row_kind_label(RowKind kind) noexcept { return info(kind).label; }
std::string_view default_subject(RowKind kind) noexcept { return info(kind).subject; }

std::string_view measure_kind_name(MeasureKind kind) noexcept {
  switch (kind) {
    case MeasureKind::area: return "area";
    case MeasureKind::length: return "length";
    case MeasureKind::count: return "count";
    case MeasureKind::none: break;
  }
  return "none";
}

std::string_view source_class_name(SourceClass source) noexcept {
  switch (source) {
    case SourceClass::ai: return "ai";
    case SourceClass::collab: return "collab";
    case SourceClass::user: break;
  }
  return "user";
}

std::string_view source_class_label(SourceClass source) noexcept {
  switch (source) {
    case SourceClass::ai: return "AI";
    case SourceClass::collab: return "협업";
    case SourceClass::user: break;
  }
  return "사용자";
}

std::string_view status_label(std::string_view status) noexcept {
  for (const auto& [value, label] : kStatusLabels) {
    if (value == status) return label;
  }
  return status;
}

std::string_view review_status_label(std::string_view review) noexcept {
  for (const auto& [value, label] : kReviewLabels) {
    if (value == review) return label;
  }
  return "—";
}

RowKind row_kind_of(const TakeoffAnnotation& annotation) noexcept {
  if (annotation.payload_has_symbol) return RowKind::symbol;
  const std::string_view type = annotation.type;
  const std::string_view measured = stored_type(annotation);
  const std::string_view geometry = annotation.geometry_type;
  if (type == "rect") return RowKind::rect;
  if (type == "measurement") {
    if (measured == "count" || (geometry == "point" && measured != "length")) return RowKind::count;
    if (measured == "length" || geometry == "line") return RowKind::length;
    return RowKind::area;
  }
  if (type == "dimension") {
    return measured == "length" || geometry == "line" ? RowKind::length : RowKind::dimension;
  }
  if (type == "text") return RowKind::text;
  if (type == "ai-suggestion") return RowKind::ai;
  if (type == "line") return RowKind::length;
  for (RowKind same : {RowKind::cloud, RowKind::callout, RowKind::arrow, RowKind::highlight, RowKind::oval,
                       RowKind::polyline}) {
    if (type == row_kind_name(same)) return same;
  }
  return RowKind::other;
}

TakeoffRow derive_row(const TakeoffAnnotation& annotation, int index, const CalibrationMap& calibrations,
                      AreaUnit area_unit) {
  const bool pyeong = area_unit == AreaUnit::pyeong;
  TakeoffRow row;
  row.id = annotation.id;
  row.index = index;
  row.file_id = annotation.file_id.empty() ? "f0" : annotation.file_id;
  row.page_index = annotation.page_index;
  row.kind = row_kind_of(annotation);
  row.kind_label = std::string{row_kind_label(row.kind)};
  row.label = trim(annotation.label).empty() ? row.kind_label : annotation.label;

  const Quantity quantity = measured_quantity(annotation, row.kind, calibrations);
  row.base_value = quantity.base;
  row.measure_kind = quantity.kind;
  row.uncalibrated = quantity.uncalibrated;
  switch (quantity.kind) {
    case MeasureKind::area:
      row.unit = pyeong ? "평" : "㎡";
      if (quantity.base) row.measure_value = to_display_area(*quantity.base, area_unit);
      break;
    case MeasureKind::length: row.unit = "m"; row.measure_value = quantity.base; break;
    case MeasureKind::count: row.unit = "개"; row.measure_value = quantity.base; break;
    case MeasureKind::none: break;
  }

  row.source = source_of(annotation);
  row.source_label = std::string{source_class_label(row.source)};
  row.status = annotation.status.empty() ? "active" : annotation.status;
  row.status_label = std::string{status_label(row.status)};
  row.review_status = annotation.review_status.empty() ? "none" : annotation.review_status;
  row.review_status_label = std::string{review_status_label(row.review_status)};
  if (!annotation.stroke_color.empty()) {
    row.color = annotation.stroke_color;
  } else if (!annotation.fill_color.empty()) {
    row.color = annotation.fill_color;
  } else {
    row.color = std::string{source_colour(row.source)};
  }
  const std::string_view subject = trim(annotation.subject);
  row.subject = std::string{subject.empty() ? default_subject(row.kind) : subject};

  if (is_number(annotation.unit_price)) row.unit_price = annotation.unit_price;
  if (row.base_value && row.unit_price && *row.unit_price >= 0) {
    const double amount = *row.base_value * *row.unit_price;
    if (std::isfinite(amount)) row.amount = amount;
  }
  const std::string_view layer = trim(annotation.layer);
  row.layer = std::string{layer.empty() ? std::string_view{"기본"} : layer};

  if (row.kind == RowKind::area) {
    const StoredMeasurement none;
    const StoredMeasurement& stored = annotation.measurement ? *annotation.measurement : none;
    if (const auto perimeter_mm = first_number(annotation.perimeter, stored.perimeter_in_mm)) {
      row.perimeter = *perimeter_mm / 1000;
    }
    row.thickness = first_number(annotation.thickness, stored.thickness_in_m);
    row.volume = first_number(annotation.volume, stored.volume_in_m3);
  }
  row.author = annotation.author;
  row.visibility = annotation.visibility == "published" ? "published" : "private";
  return row;
}

std::vector<TakeoffRow> derive_rows(std::span<const TakeoffAnnotation> annotations,
                                    const CalibrationMap& calibrations, AreaUnit area_unit) {
  std::vector<TakeoffRow> rows;
  rows.reserve(annotations.size());
  int index = 0;
  for (const TakeoffAnnotation& annotation : annotations) {
    rows.push_back(derive_row(annotation, ++index, calibrations, area_unit));
  }
  return rows;
}

std::optional<double> quantity_of(const TakeoffRow& row, QuantityBasis basis) noexcept {
  return basis == QuantityBasis::base && row.measure_kind == MeasureKind::area ? row.base_value : row.measure_value;
}

TakeoffSubtotal subtotal_of(std::span<const TakeoffRow> rows, QuantityBasis basis) {
  TakeoffSubtotal subtotal;
  for (const TakeoffRow& row : rows) add_to(subtotal, row, basis);
  return subtotal;
}

std::vector<SubjectGroup> group_by_subject(std::span<const TakeoffRow> rows, QuantityBasis basis) {
  std::vector<SubjectGroup> groups;
  std::map<std::string_view, std::size_t> group_of_subject;
  for (std::size_t position = 0; position < rows.size(); ++position) {
    const TakeoffRow& row = rows[position];
    const auto [found, inserted] = group_of_subject.try_emplace(row.subject, groups.size());
    if (inserted) groups.push_back(SubjectGroup{row.subject, {}, {}});
    SubjectGroup& group = groups[found->second];
    group.rows.push_back(position);
    add_to(group.subtotal, row, basis);
  }
  return groups;
}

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
      case MeasureKind::area: entry.area += value; break;
      case MeasureKind::length: entry.length += value; break;
      case MeasureKind::count: entry.count += value; break;
      case MeasureKind::none: break;
    }
    entry.volume += row.volume.value_or(0);
    if (row.amount) {
      entry.amount += *row.amount;
      entry.has_amount = true;
    }
  }
  return entries;
}

}  // namespace veridraft
