/*
 * Maps annotation facts to display kinds, subjects, source classes and Korean labels, and sorts
 * annotations into a stable order. Kinds and sources live in constant tables indexed by their
 * enum, which is checked at compile time; a by-name lookup falls back to a default row. Timestamps
 * are parsed from ISO-like text into milliseconds since 1970-01-01 UTC. annotation_order sorts
 * indices by z order, then that time, then id compared by UTF-16 code units. Every function reads
 * only its arguments and the constant tables.
 */
#include "veridraft/annotation_rules.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "veridraft/text_trim.hpp"

namespace veridraft {
namespace {

// Tables keyed by an enum hold one row per value in the enum's order, so a value indexes its row.
template <typename Row, std::size_t N>
constexpr bool in_enum_order(const std::array<Row, N>& rows) {
  // A row out of place fails the static_assert after the table, so row_of can index by the enum
  // value without searching.
  for (std::size_t i = 0; i < N; ++i) {
    if (static_cast<std::size_t>(rows[i].key) != i) return false;
  }
  return true;
}

template <typename Row, std::size_t N, typename Key>
const Row& row_of(const std::array<Row, N>& rows, Key key) noexcept {
  // No range check. Row i holds key i, as in_enum_order proves, so the key must be a value the
  // table covers.
  return rows[static_cast<std::size_t>(key)];
}

// The row with this name; the fallback's row for an unknown name.
template <typename Row, std::size_t N, typename Key>
const Row& row_named(const std::array<Row, N>& rows, std::string_view name, Key fallback) noexcept {
  // The match is exact, with no trimming or case folding. Names are unique within each table, so
  // the first match is the only one.
  for (const auto& row : rows) {
    if (row.name == name) return row;
  }
  return row_of(rows, fallback);
}

struct KindRow {
  DisplayKind key;
  std::string_view name;
  std::string_view label;
  std::string_view subject;
};

// Each kind has its name, which display_kind_of matches against the type string, a label and a
// default subject. Several kinds share a subject.
constexpr std::array<KindRow, 15> kKinds{{
    {DisplayKind::rect, "rect", "사각형", "주석"},
    {DisplayKind::area, "area", "측정-면적", "측정"},
    {DisplayKind::length, "length", "측정-길이", "측정"},
    {DisplayKind::count, "count", "카운트", "카운트"},
    {DisplayKind::dimension, "dimension", "치수", "측정"},
    {DisplayKind::text, "text", "텍스트", "주석"},
    {DisplayKind::ai, "ai", "AI제안", "AI"},
    {DisplayKind::symbol, "symbol", "심볼", "심볼"},
    {DisplayKind::cloud, "cloud", "구름형", "주석"},
    {DisplayKind::callout, "callout", "말풍선", "주석"},
    {DisplayKind::arrow, "arrow", "화살표", "주석"},
    {DisplayKind::highlight, "highlight", "형광펜", "주석"},
    {DisplayKind::oval, "oval", "타원", "주석"},
    {DisplayKind::polyline, "polyline", "폴리라인", "측정"},
    {DisplayKind::other, "other", "기타", "주석"},
}};
static_assert(in_enum_order(kKinds), "kKinds is indexed by DisplayKind");

struct SourceRow {
  SourceClass key;
  std::string_view name;
  std::string_view label;
  std::string_view color;
};

// Each source class has a name, a label and a display colour, in enum order.
constexpr std::array<SourceRow, 3> kSources{{
    {SourceClass::user, "user", "사용자", "#3B82F6"},
    {SourceClass::ai, "ai", "AI", "#8B5CF6"},
    {SourceClass::collab, "collab", "협업", "#22C55E"},
}};
static_assert(in_enum_order(kSources), "kSources is indexed by SourceClass");

// Rows are looked up by their value text. The "none" row is what review_status_info returns for
// any unknown value.
constexpr std::array<ReviewStatusInfo, 7> kReviewStatuses{{
    {"none", "—", "", 0.0, ""},
    {"inReview", "검토중", "#e08600", 0.12, "--warn-500"},
    {"approved", "승인", "#0e9f6e", 0.12, "--a-500"},
    {"rejected", "반려", "#e5484d", 0.12, "--danger-500"},
    {"completed", "완료", "#2d6bff", 0.1, "--info-500"},
    {"cancelled", "취소", "#9aa0a8", 0.08, "--n-400"},
    {"reviseNeeded", "수정필요", "#f97316", 0.12, "--orange-500"},
}};

// Reads exactly `count` digits at `pos`; nothing when any is missing.
std::optional<int> digits(std::string_view text, std::size_t pos, std::size_t count) {
  // Bounds are checked before any read, so a short text yields nothing instead of a read past its
  // end. "12a4" at 0 with count 4 also yields nothing.
  if (pos + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// Days from 1970-01-01 to a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so the leap day ends a year, and then split into 400-year eras
  // of 146097 days. For 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe 135080, and 4 ×
  // 146097 + 135080 − 719468 = 0.
  y -= m <= 2 ? 1 : 0;
  // This rounds the era toward negative infinity for years before 0.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m) {
  static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // m must be 1–12; parse_timestamp_ms checks the month before it calls this.
  return m == 2 && leap(y) ? 29 : kDays[static_cast<std::size_t>(m - 1)];
}

// Next UTF-16 code unit of a UTF-8 string; `pending` holds a low surrogate still to come.
// Malformed bytes compare as themselves, which keeps the order total.
std::uint32_t next_unit(std::string_view s, std::size_t& i, std::uint32_t& pending) {
  // The low half of a surrogate pair left by the previous call is returned before any new byte is
  // read.
  if (pending != 0) {
    const auto unit = pending;
    pending = 0;
    return unit;
  }
  // The caller keeps i below s.size() whenever nothing is pending.
  const auto b0 = static_cast<unsigned char>(s[i]);
  auto cont = [&](std::size_t k) -> std::uint32_t {
    // A continuation byte past the end reads as 0, so a truncated sequence still decodes to some
    // value, and i is clamped to the end below.
    return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) & 0x3Fu : 0u;
  };
  std::uint32_t cp = b0;
  std::size_t len = 1;
  // Only lead bytes from 0xC0 up start multi-byte sequences; ASCII and stray continuation bytes
  // fall through as one unit each.
  if (b0 >= 0xF0 && b0 < 0xF8) {
    cp = ((b0 & 0x07u) << 18) | (cont(1) << 12) | (cont(2) << 6) | cont(3);
    len = 4;
  } else if (b0 >= 0xE0) {
    cp = ((b0 & 0x0Fu) << 12) | (cont(1) << 6) | cont(2);
    len = 3;
  } else if (b0 >= 0xC0) {
    cp = ((b0 & 0x1Fu) << 6) | cont(1);
    len = 2;
  }
  i = std::min(s.size(), i + len);
  // Code points past U+FFFF become a surrogate pair: U+1F600 returns 0xD83D now and 0xDE00 on the
  // next call.
  if (cp >= 0x10000) {
    cp -= 0x10000;
    pending = 0xDC00 + (cp & 0x3FF);
    return 0xD800 + (cp >> 10);
  }
  return cp;
}

// Compares code unit by code unit, as JavaScript string comparison does. Because surrogates are
// 0xD800–0xDFFF, U+1F600 sorts before U+FF01, unlike in code-point order.
bool utf16_less(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  std::uint32_t pa = 0;
  std::uint32_t pb = 0;
  while ((i < a.size() || pa != 0) && (j < b.size() || pb != 0)) {
    const auto ua = next_unit(a, i, pa);
    const auto ub = next_unit(b, j, pb);
    if (ua != ub) return ua < ub;
  }
  // Every shared unit was equal, so a is less only when b still has units. A proper prefix sorts
  // first, and equal strings are not less.
  return (j < b.size() || pb != 0);
}

}  // namespace

std::string_view annotation_file_id(std::string_view file_id) noexcept {
  // Only an empty id maps to kFirstFileId; a whitespace-only id is kept as is.
  return file_id.empty() ? kFirstFileId : file_id;
}

std::string annotation_layer(std::string_view layer) {
  // Surrounding ASCII white space is dropped, and a blank layer becomes kBaseLayer.
  const auto trimmed = trim_space(layer);
  return std::string{trimmed.empty() ? kBaseLayer : trimmed};
}

DisplayKind display_kind_of(const AnnotationFacts& facts) noexcept {
  // A symbol payload wins over every type, so a measurement that carries a symbol is still a
  // symbol.
  if (facts.payload_has_symbol) return DisplayKind::symbol;
  const std::string_view type = facts.type;
  const std::string_view measured = facts.measurement_type;
  const bool line = facts.geometry_type == "line";
  if (type == "rect") return DisplayKind::rect;
  if (type == "measurement") {
    // Point geometry is a count unless the measurement says length. A measurement with point
    // geometry and an empty measurement type gives count; with "length" it gives length.
    if (measured == "count" || (facts.geometry_type == "point" && measured != "length")) return DisplayKind::count;
    if (measured == "length" || line) return DisplayKind::length;
    // Any other measurement, including an unknown measurement type, is an area.
    return DisplayKind::area;
  }
  if (type == "dimension") return measured == "length" || line ? DisplayKind::length : DisplayKind::dimension;
  if (type == "text") return DisplayKind::text;
  if (type == "ai-suggestion") return DisplayKind::ai;
  if (type == "line") return DisplayKind::length;
  // These six kinds use their table name as the type string.
  for (DisplayKind same : {DisplayKind::cloud, DisplayKind::callout, DisplayKind::arrow, DisplayKind::highlight,
                           DisplayKind::oval, DisplayKind::polyline}) {
    if (type == row_of(kKinds, same).name) return same;
  }
  // Any other type, an empty one included, is other.
  return DisplayKind::other;
}

std::string_view display_kind_name(DisplayKind kind) noexcept { return row_of(kKinds, kind).name; }
std::string_view display_kind_label(DisplayKind kind) noexcept { return row_of(kKinds, kind).label; }
std::string_view default_subject(DisplayKind kind) noexcept { return row_of(kKinds, kind).subject; }

std::string_view display_kind(const AnnotationFacts& facts) noexcept {
  return display_kind_name(display_kind_of(facts));
}
std::string_view display_kind_label(std::string_view kind) noexcept {
  // An unknown name falls back to the other row.
  return row_named(kKinds, kind, DisplayKind::other).label;
}
std::string_view default_subject(std::string_view kind) noexcept {
  return row_named(kKinds, kind, DisplayKind::other).subject;
}

std::string annotation_subject(std::string_view subject, DisplayKind kind) {
  const auto trimmed = trim_space(subject);
  // A blank subject takes the kind's default subject; otherwise the trimmed text is used.
  return std::string{trimmed.empty() ? default_subject(kind) : trimmed};
}

std::string annotation_subject(const AnnotationFacts& facts) {
  return annotation_subject(facts.subject, display_kind_of(facts));
}

SourceClass source_class_of(const AnnotationFacts& facts) noexcept {
  // An author id in the payload makes the annotation collab unless the source is "ai", so an
  // ai-suggestion that has an author id is collab.
  if (facts.payload_has_author_id && facts.source != "ai") return SourceClass::collab;
  if (facts.source == "ai" || facts.type == "ai-suggestion") return SourceClass::ai;
  return SourceClass::user;
}

std::string_view source_class_name(SourceClass source) noexcept { return row_of(kSources, source).name; }
std::string_view source_class_label(SourceClass source) noexcept { return row_of(kSources, source).label; }
std::string_view source_class_color(SourceClass source) noexcept { return row_of(kSources, source).color; }

std::string_view source_class(const AnnotationFacts& facts) noexcept {
  return source_class_name(source_class_of(facts));
}
std::string_view source_class_label(std::string_view name) noexcept {
  return row_named(kSources, name, SourceClass::user).label;
}
std::string_view source_class_color(std::string_view name) noexcept {
  return row_named(kSources, name, SourceClass::user).color;
}

std::string_view lifecycle_status_label(std::string_view status) noexcept {
  if (status == "active") return "활성";
  if (status == "pending") return "검토중";
  if (status == "accepted") return "승인";
  if (status == "edited") return "수정됨";
  if (status == "rejected") return "반려";
  // An unknown status is returned unchanged, so the result views the caller's text and is valid
  // only while that text lives.
  return status;
}

const std::array<ReviewStatusInfo, 7>& review_statuses() { return kReviewStatuses; }

const ReviewStatusInfo& review_status_info(std::string_view value) noexcept {
  for (const auto& row : kReviewStatuses) {
    if (row.value == value) return row;
  }
  // Unknown values get the "none" row.
  return kReviewStatuses.front();
}

bool review_status_visible(std::string_view value) {
  const auto& info = review_status_info(value);
  // False for "none" and for every unknown value, since those fall back to that row.
  return info.value != "none" && !info.color.empty();
}

std::optional<double> parse_timestamp_ms(std::string_view text) {
  // Accepts YYYY-MM-DD with an optional time and offset. Text without an offset is read as UTC;
  // surrounding ASCII space is ignored.
  text = trim_space(text);
  const auto year = digits(text, 0, 4);
  if (!year || text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto month = digits(text, 5, 2);
  const auto day = digits(text, 8, 2);
  // The day is checked against the month's length, so 02-29 passes only in a leap year.
  if (!month || !day || *month < 1 || *month > 12 || *day < 1 || *day > days_in_month(*year, *month)) {
    return std::nullopt;
  }
  double ms = static_cast<double>(days_from_civil(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day))) *
              86400000.0;
  std::size_t pos = 10;
  // A date alone is midnight UTC.
  if (pos == text.size()) return ms;
  if (text[pos] != 'T' && text[pos] != 't' && text[pos] != ' ') return std::nullopt;
  const auto hour = digits(text, pos + 1, 2);
  const auto minute = digits(text, pos + 4, 2);
  // Hour 24 passes here and is limited to exactly 24:00 below.
  if (!hour || !minute || text[pos + 3] != ':' || *hour > 24 || *minute > 59) return std::nullopt;
  pos += 6;
  int second = 0;
  double fraction = 0;
  if (pos < text.size() && text[pos] == ':') {
    const auto s = digits(text, pos + 1, 2);
    if (!s || *s > 59) return std::nullopt;
    second = *s;
    pos += 3;
    // The fraction may follow a dot or a comma, with any number of digits; it is truncated to
    // whole milliseconds.
    if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
      ++pos;
      double scale = 0.1;
      const auto start = pos;
      while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        fraction += (text[pos] - '0') * scale;
        scale /= 10;
        ++pos;
      }
      // A separator with no digits after it is invalid.
      if (pos == start) return std::nullopt;
    }
  }
  if (*hour == 24 && (*minute != 0 || second != 0 || fraction != 0)) return std::nullopt;
  // The 1e-6 stops a fraction whose decimal sum lands a hair under a whole millisecond from being
  // floored one short; .9996 still gives 999 ms.
  ms += ((*hour * 60.0 + *minute) * 60.0 + second) * 1000.0 + std::floor(fraction * 1000.0 + 1e-6);
  if (pos == text.size()) return ms;
  // Z is accepted only as the last character.
  if ((text[pos] == 'Z' || text[pos] == 'z') && pos + 1 == text.size()) return ms;
  if (text[pos] != '+' && text[pos] != '-') return std::nullopt;
  const int sign = text[pos] == '+' ? 1 : -1;
  const auto off_h = digits(text, pos + 1, 2);
  std::optional<int> off_m;
  // The offset is ±HH:MM or ±HHMM and must end the text; a bare ±HH has no minutes and fails.
  if (pos + 6 == text.size() && text[pos + 3] == ':') {
    off_m = digits(text, pos + 4, 2);
  } else if (pos + 5 == text.size()) {
    off_m = digits(text, pos + 3, 2);
  }
  if (!off_h || !off_m || *off_h > 23 || *off_m > 59) return std::nullopt;
  // Local time minus the offset gives UTC: 1970-01-01T09:00+09:00 is 32,400,000 − 32,400,000 = 0
  // ms.
  return ms - sign * (*off_h * 60.0 + *off_m) * 60000.0;
}

std::vector<std::uint32_t> annotation_order(const std::vector<OrderKey>& keys) {
  // Sort keys are computed once up front, not inside the comparator.
  std::vector<double> created(keys.size());
  std::vector<double> z(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // An unparsable or empty timestamp sorts as 1970-01-01 UTC.
    created[i] = parse_timestamp_ms(keys[i].created_at).value_or(0.0);
    // A non-finite z becomes 0, so the comparator never meets NaN, which would break the strict
    // ordering the sort needs.
    z[i] = std::isfinite(keys[i].z_order) ? keys[i].z_order : 0.0;
  }
  std::vector<std::uint32_t> order(keys.size());
  std::iota(order.begin(), order.end(), 0u);
  // Ascending z, then creation time, then id. The sort is stable, so keys equal in all three keep
  // their input order; the result indexes keys rather than reordering them.
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    if (z[a] != z[b]) return z[a] < z[b];
    if (created[a] != created[b]) return created[a] < created[b];
    return utf16_less(keys[a].id, keys[b].id);
  });
  return order;
}

}  // namespace veridraft
