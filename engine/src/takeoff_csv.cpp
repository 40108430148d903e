#include "veridraft/takeoff_csv.hpp"

#include <cmath>
#include <cstdio>
#include <vector>

#include "veridraft/number_format.hpp"

namespace veridraft {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kColumns = 16;

constexpr std::string_view kHeader[kColumns] = {
    "#",    "분류 항목", "종류",     "레이어",  "페이지",     "내용", "측정값", "단위",
    "둘레(m)", "체적(㎥)", "단가(₩)", "금액(₩)", "분류(소스)", "상태", "검토",   "색",
};

using Line = std::vector<std::string>;

// A number we formatted ourselves: it cannot hold a formula, so it is only quoted when needed.
std::string csv_number_field(std::string text) {
  if (text.find_first_of("\",\r\n") == std::string::npos) return text;
  return csv_text_field(text);
}

std::string optional_fixed(const std::optional<double>& value, int decimals) {
  return value && std::isfinite(*value) ? format_fixed(*value, decimals) : std::string{};
}

std::string optional_integer(const std::optional<double>& value) {
  return value && std::isfinite(*value) ? format_fixed(round_to_integer(*value), 0) : std::string{};
}

// The row as the file states it: areas in ㎡, the base unit.
TakeoffRow in_base_unit(const TakeoffRow& row) {
  TakeoffRow base = row;
  if (row.measure_kind == MeasureKind::area) {
    base.measure_value = row.base_value;
    base.unit = std::string{area_unit_symbol(AreaUnit::sqm)};
  }
  return base;
}

Line data_line(const TakeoffRow& row) {
  const bool count = row.measure_kind == MeasureKind::count;
  return {
      std::to_string(row.index),
      csv_text_field(row.subject),
      csv_text_field(row.kind_label),
      csv_text_field(row.layer),
      std::to_string(row.page_index + 1),
      csv_text_field(row.label),
      csv_number_field(optional_fixed(row.measure_value, count ? 0 : 2)),
      csv_text_field(row.unit),
      csv_number_field(optional_fixed(row.perimeter, 2)),
      csv_number_field(optional_fixed(row.volume, 3)),
      csv_number_field(optional_integer(row.unit_price)),
      csv_number_field(optional_integer(row.amount)),
      csv_text_field(row.source_label),
      csv_text_field(row.status_label),
      csv_text_field(row.review_status == "none" ? std::string{} : row.review_status_label),
      csv_text_field(row.color),
  };
}

std::string subtotal_summary(const TakeoffSubtotal& subtotal) {
  std::vector<std::string> parts;
  if (subtotal.area > 0) parts.push_back("면적 " + format_fixed(subtotal.area, 2) + " ㎡");
  if (subtotal.length > 0) parts.push_back("길이 " + format_fixed(subtotal.length, 2) + " m");
  if (subtotal.count > 0) parts.push_back(format_fixed(subtotal.count, 0) + "개");
  std::string summary;
  for (const std::string& part : parts) summary += (summary.empty() ? "" : " · ") + part;
  return summary;
}

Line group_line(const SubjectGroup& group) {
  Line line(kColumns);
  line[0] = csv_text_field(group.subject + " (" + std::to_string(group.rows.size()) + ")");
  return line;
}

Line subtotal_line(const TakeoffSubtotal& subtotal) {
  Line line(kColumns);
  const std::string summary = subtotal_summary(subtotal);
  line[5] = csv_text_field(summary.empty() ? std::string{"소계"} : "소계 · " + summary);
  if (subtotal.has_amount) line[11] = csv_number_field(format_fixed(round_to_integer(subtotal.amount), 0));
  return line;
}

void append_line(std::string& out, const Line& fields) {
  if (!out.empty() && out != kByteOrderMark) out += kLineEnd;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    out += fields[i];
  }
}

}  // namespace

std::string csv_text_field(std::string_view text) {
  std::string cell;
  if (!text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@' || text[0] == '\t' ||
                        text[0] == '\r')) {
    cell += '\'';
  }
  cell += text;
  if (cell.find_first_of("\",\r\n") == std::string::npos) return cell;
  std::string quoted = "\"";
  for (char c : cell) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string export_takeoff_csv(std::span<const TakeoffRow> given_rows, bool grouped) {
  std::vector<TakeoffRow> rows;
  rows.reserve(given_rows.size());
  for (const TakeoffRow& row : given_rows) rows.push_back(in_base_unit(row));

  std::string out{kByteOrderMark};
  out.reserve(rows.size() * 160 + 512);
  append_line(out, Line(std::begin(kHeader), std::end(kHeader)));
  if (grouped) {
    for (const SubjectGroup& group : group_by_subject(rows)) {
      append_line(out, group_line(group));
      for (std::size_t position : group.rows) append_line(out, data_line(rows[position]));
      append_line(out, subtotal_line(group.subtotal));
    }
  } else {
    for (const TakeoffRow& row : rows) append_line(out, data_line(row));
  }

  const TakeoffSubtotal totals = subtotal_of(rows);
  out += kLineEnd;  // the empty line before the summary
  append_line(out, {"물량산출 요약"});
  append_line(out, {"총 면적", format_fixed(totals.area, 2) + " ㎡"});
  append_line(out, {"총 길이", format_fixed(totals.length, 2) + " m"});
  append_line(out, {"카운트 합계", format_fixed(totals.count, 0) + " 개"});
  append_line(out, {"총 금액", csv_text_field("₩" + format_grouped(round_to_integer(totals.amount), 0))});
  append_line(out, {"총 마크업 수", std::to_string(rows.size()) + " 개"});
  return out;
}

std::string takeoff_csv_file_name(int year, int month, int day) {
  char date[16];
  std::snprintf(date, sizeof date, "%04d%02d%02d", year, month, day);
  return "물량산출_" + std::string{date} + ".csv";
}

}  // namespace veridraft
