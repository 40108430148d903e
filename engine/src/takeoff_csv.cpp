/*
 * Writes takeoff rows as CSV text: a header line, then each row or each subject group with its
 * subtotal line, then a summary block of totals. CsvWriter handles separators and line endings.
 * Every text cell passes through append_text_field, which quotes fields holding commas, quotes or
 * line breaks, and puts an apostrophe before text a spreadsheet could read as a formula.
 * Quantities are written in base units with fixed decimals.
 */
#include "veridraft/takeoff_csv.hpp"

#include <cmath>
#include <cstdio>

#include "veridraft/number_format.hpp"

namespace veridraft {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";
constexpr int kColumns = 16;

constexpr std::string_view kHeader[kColumns] = {
    "#",       "분류 항목", "종류",    "레이어",  "페이지",     "내용", "측정값", "단위",
    "둘레(m)", "체적(㎥)",  "단가(₩)", "금액(₩)", "분류(소스)", "상태", "검토",   "색",
};

// The file states quantities in base units, so it reads the same whichever unit is on screen.
constexpr QuantityBasis kBasis = QuantityBasis::base;

// Text that begins with =, +, -, @, a tab or a carriage return is treated as a possible formula.
bool starts_like_formula(std::string_view text) {
  if (text.empty()) return false;
  const char first = text.front();
  return first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' || first == '\r';
}

// A field with no special characters is written as it is. Otherwise it is wrapped in double quotes
// and each quote is doubled. For example, =1+2 becomes '=1+2, and a "b",c becomes "a ""b"",c".
void append_text_field(std::string& out, std::string_view text) {
  const bool neutralise = starts_like_formula(text);
  if (text.find_first_of("\",\r\n") == std::string_view::npos) {
    if (neutralise) out += '\'';
    out += text;
    return;
  }
  out += '"';
  // The apostrophe goes inside the quotes so it stays part of the cell value.
  if (neutralise) out += '\'';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// Lines of fields separated by commas, CR LF between lines and none after the last.
class CsvWriter {
 public:
  explicit CsvWriter(std::string& out) : out_(out) {}

  // The line ending goes before every line but the first, so the output has no trailing CR LF.
  // Resetting the field count means the first field gets no comma.
  void line() {
    if (lines_++ > 0) out_ += kLineEnd;
    fields_ = 0;
  }
  void text(std::string_view value) {
    separate();
    append_text_field(out_, value);
  }
  // A number we formatted ourselves (no grouping): it needs neither quoting nor neutralising.
  void number(std::string_view value) {
    separate();
    out_ += value;
  }
  // Each empty cell is just a separator.
  void empty(int count) {
    for (int i = 0; i < count; ++i) separate();
  }

 private:
  void separate() {
    if (fields_++ > 0) out_ += ',';
  }

  std::string& out_;
  int lines_ = 0;
  int fields_ = 0;
};

// A missing or non-finite value becomes an empty cell.
std::string optional_fixed(const std::optional<double>& value, int decimals) {
  return value && std::isfinite(*value) ? format_fixed(*value, decimals) : std::string{};
}

std::string optional_integer(const std::optional<double>& value) {
  return value && std::isfinite(*value) ? format_fixed(round_to_integer(*value), 0) : std::string{};
}

// Writes exactly kColumns cells in header order, with page numbers shown from 1. Quantity decimals
// are 0 for counts and 2 otherwise. An area row's unit is always the square-metre symbol, to match
// the base quantity.
void write_row(CsvWriter& csv, const TakeoffRow& row) {
  const bool count = row.measure_kind == MeasureKind::count;
  const bool area = row.measure_kind == MeasureKind::area;
  csv.line();
  csv.number(std::to_string(row.index));
  csv.text(row.subject);
  csv.text(row.kind_label);
  csv.text(row.layer);
  csv.number(std::to_string(row.page_index + 1));
  csv.text(row.label);
  csv.number(optional_fixed(quantity_of(row, kBasis), count ? 0 : 2));
  csv.text(area ? area_unit_symbol(AreaUnit::sqm) : std::string_view{row.unit});
  csv.number(optional_fixed(row.perimeter, 2));
  csv.number(optional_fixed(row.volume, 3));
  csv.number(optional_integer(row.unit_price));
  csv.number(optional_integer(row.amount));
  csv.text(row.source_label);
  csv.text(row.status_label);
  // The review cell stays empty when no review status is set.
  csv.text(row.review_status == "none" ? std::string_view{} : std::string_view{row.review_status_label});
  csv.text(row.color);
}

// Joins the nonzero parts with a middle dot, so an all-zero subtotal gives an empty string.
std::string subtotal_summary(const TakeoffSubtotal& subtotal) {
  std::string summary;
  const auto part = [&](const std::string& text) { summary += (summary.empty() ? "" : " · ") + text; };
  if (subtotal.area > 0) part("면적 " + format_fixed(subtotal.area, 2) + " ㎡");
  if (subtotal.length > 0) part("길이 " + format_fixed(subtotal.length, 2) + " m");
  if (subtotal.count > 0) part(format_fixed(subtotal.count, 0) + "개");
  return summary;
}

void write_group(CsvWriter& csv, std::span<const TakeoffRow> rows, const SubjectGroup& group) {
  // The group heading is the subject with its row count, padded to the full column width.
  csv.line();
  csv.text(group.subject + " (" + std::to_string(group.rows.size()) + ")");
  csv.empty(kColumns - 1);
  for (std::size_t position : group.rows) write_row(csv, rows[position]);

  const std::string summary = subtotal_summary(group.subtotal);
  csv.line();
  // The subtotal text goes under the label column and the rounded amount under the amount column:
  // 5 + 1 + 5 + 1 + 4 = 16 cells.
  csv.empty(5);
  csv.text(summary.empty() ? std::string{"소계"} : "소계 · " + summary);
  csv.empty(5);
  csv.number(group.subtotal.has_amount ? format_fixed(round_to_integer(group.subtotal.amount), 0) : std::string{});
  csv.empty(4);
}

void write_pair(CsvWriter& csv, std::string_view name, const std::string& value) {
  csv.line();
  csv.text(name);
  csv.text(value);
}

}  // namespace

std::string csv_text_field(std::string_view text) {
  std::string field;
  append_text_field(field, text);
  return field;
}

// Every cell is written as text, so formula-like cells are neutralised here too. No byte order
// mark is added.
std::string csv_document(const std::vector<std::vector<std::string>>& lines) {
  std::string out;
  CsvWriter writer(out);
  for (const auto& cells : lines) {
    writer.line();
    for (const auto& cell : cells) writer.text(cell);
  }
  return out;
}

std::string export_takeoff_csv(std::span<const TakeoffRow> rows, bool grouped) {
  // The byte order mark comes before the header line.
  std::string out{kByteOrderMark};
  out.reserve(rows.size() * 160 + 512);
  CsvWriter csv{out};
  csv.line();
  for (std::string_view title : kHeader) csv.text(title);
  if (grouped) {
    for (const SubjectGroup& group : group_by_subject(rows, kBasis)) write_group(csv, rows, group);
  } else {
    for (const TakeoffRow& row : rows) write_row(csv, row);
  }

  const TakeoffSubtotal totals = subtotal_of(rows, kBasis);
  csv.line();  // the empty line before the summary
  // The summary heading is followed by one name/value line per total, and the markup count is
  // rows.size(), so every row is counted.
  csv.line();
  csv.text("물량산출 요약");
  write_pair(csv, "총 면적", format_fixed(totals.area, 2) + " ㎡");
  write_pair(csv, "총 길이", format_fixed(totals.length, 2) + " m");
  write_pair(csv, "카운트 합계", format_fixed(totals.count, 0) + " 개");
  write_pair(csv, "총 금액", "₩" + format_grouped(round_to_integer(totals.amount), 0));
  write_pair(csv, "총 마크업 수", std::to_string(rows.size()) + " 개");
  return out;
}

std::string takeoff_csv_file_name(int year, int month, int day) {
  char date[32];
  // Year, month and day are zero-padded to four, two and two digits.
  std::snprintf(date, sizeof date, "%04d%02d%02d", year, month, day);
  return "물량산출_" + std::string{date} + ".csv";
}

}  // namespace veridraft
