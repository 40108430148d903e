/*
 * Decodes annotations from flat arrays and encodes take-off rows into them. annotations_of checks
 * that the field, number and point arrays and the string table agree in size, cuts the table with
 * strings_of, then fills each annotation from its slice of fields and numbers, consuming its
 * points in order. row_records goes the other way, sharing strings through StringTable so each
 * distinct text enters the block once, and passing numbers through plain so NaN stands for null.
 */
#include "takeoff_records.hpp"

#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_map>

namespace veridraft::wasm {
namespace {

// The bytes of a UTF-8 sequence from its lead byte, and the UTF-16 units it stands for.
struct Sequence {
  std::size_t bytes;
  std::size_t units;
};

// Reads only the lead byte: below 0xC0 is one byte, below 0xE0 two, below 0xF0 three, each one
// UTF-16 unit; four-byte sequences take a surrogate pair. Continuation bytes fall below 0xC0 and
// so count as one-byte sequences.
Sequence sequence_at(unsigned char lead) noexcept {
  if (lead < 0xC0) return {1, 1};
  if (lead < 0xE0) return {2, 1};
  if (lead < 0xF0) return {3, 1};
  return {4, 2};
}

// The strings of a table, or none when the block and the lengths disagree.
std::optional<std::vector<std::string>> strings_of(std::string_view text, std::span<const std::uint32_t> lengths) {
  std::vector<std::string> strings;
  strings.reserve(lengths.size());
  std::size_t at = 0;
  // Lengths are in UTF-16 units, so the byte end is found by walking sequences: a string of length
  // 1 whose lead byte is 0xC3 spans 2 bytes.
  for (const std::uint32_t units : lengths) {
    std::size_t end = at;
    for (std::size_t left = units; left > 0;) {
      if (end >= text.size()) return std::nullopt;
      const Sequence sequence = sequence_at(static_cast<unsigned char>(text[end]));
      // A length that ends inside a surrogate pair, or a sequence running past the block, rejects
      // the whole table.
      if (sequence.units > left || end + sequence.bytes > text.size()) return std::nullopt;
      end += sequence.bytes;
      left -= sequence.units;
    }
    strings.emplace_back(text.substr(at, end - at));
    at = end;
  }
  // Bytes left after the last string also reject the table, so the lengths must cover the whole
  // block.
  if (at != text.size()) return std::nullopt;
  return strings;
}

std::optional<double> present(double value) { return std::isnan(value) ? std::nullopt : std::optional<double>{value}; }

// JSON has no -0 and no non-finite numbers: they read as 0 and null.
double plain(double value) noexcept {
  // Non-finite values become NaN, which the reader takes as null; the test against 0 is also true
  // for -0, which becomes +0.
  if (!std::isfinite(value)) return std::numeric_limits<double>::quiet_NaN();
  return value == 0 ? 0.0 : value;
}

double plain(const std::optional<double>& value) noexcept {
  return value ? plain(*value) : std::numeric_limits<double>::quiet_NaN();
}

// Each distinct string once, in order of first use.
class StringTable {
 public:
  explicit StringTable(RowRecords& out) : out_(out) {}

  // Views into the rows, which outlive the table.
  std::int32_t index_of(std::string_view text) {
    // try_emplace assigns the next index only on first sight; later equal texts get the existing
    // index, and the size of lengths serves as the counter.
    const auto [found, inserted] = index_.try_emplace(text, static_cast<std::int32_t>(out_.lengths.size()));
    if (inserted) {
      out_.text += text;
      out_.lengths.push_back(static_cast<std::uint32_t>(utf16_length(text)));
    }
    return found->second;
  }

 private:
  RowRecords& out_;
  std::unordered_map<std::string_view, std::int32_t> index_;
};

}  // namespace

std::size_t utf16_length(std::string_view utf8) noexcept {
  std::size_t units = 0;
  for (std::size_t at = 0; at < utf8.size();) {
    const Sequence sequence = sequence_at(static_cast<unsigned char>(utf8[at]));
    at += sequence.bytes;
    units += sequence.units;
  }
  return units;
}

std::optional<std::vector<TakeoffAnnotation>> annotations_of(const AnnotationRecords& records) {
  // The fields must hold whole annotations and the numbers must match exactly: 38 fields at 19 per
  // annotation give 2 annotations and need 20 numbers.
  if (records.fields.size() % a_field_count != 0) return std::nullopt;
  const std::size_t count = records.fields.size() / a_field_count;
  if (records.numbers.size() != count * n_number_count) return std::nullopt;
  const auto strings = strings_of(records.text, records.lengths);
  if (!strings) return std::nullopt;
  std::size_t point_at = 0;
  std::vector<TakeoffAnnotation> annotations(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::int32_t* field = records.fields.data() + i * a_field_count;
    const double* number = records.numbers.data() + i * n_number_count;
    for (int k = 0; k < a_text_fields; ++k) {
      // Every text index is checked before any is used; -1 means absent and reads as an empty
      // string.
      if (field[k] < -1 || field[k] >= static_cast<std::int64_t>(strings->size())) return std::nullopt;
    }
    const auto text = [&](AnnotationField k) { return field[k] < 0 ? std::string{} : (*strings)[field[k]]; };
    TakeoffAnnotation& annotation = annotations[i];
    annotation.id = text(a_id);
    annotation.type = text(a_type);
    annotation.source = text(a_source);
    annotation.status = text(a_status);
    annotation.file_id = text(a_file_id);
    annotation.geometry_type = text(a_geometry_type);
    annotation.stroke_color = text(a_stroke_color);
    annotation.fill_color = text(a_fill_color);
    annotation.label = text(a_label);
    annotation.subject = text(a_subject);
    annotation.review_status = text(a_review_status);
    annotation.layer = text(a_layer);
    annotation.author = text(a_author);
    annotation.visibility = text(a_visibility);

    const double page = number[n_page_index];
    // Same page rule as the JSON reader: NaN, negative or too large gives 0, and fractions
    // truncate.
    annotation.page_index = page >= 0 && page <= std::numeric_limits<int>::max() ? static_cast<int>(page) : 0;
    annotation.unit_price = present(number[n_unit_price]);
    annotation.perimeter = present(number[n_perimeter]);
    annotation.thickness = present(number[n_thickness]);
    annotation.volume = present(number[n_volume]);
    annotation.payload_has_symbol = field[a_has_symbol] != 0;
    annotation.payload_has_author_id = field[a_has_author_id] != 0;
    // The measurement type is read only when this flag is set; its numbers use NaN for absent like
    // the others.
    if (field[a_has_measurement] != 0) {
      annotation.measurement = StoredMeasurement{
          text(a_measurement_type),           present(number[n_value_in_mm]),    present(number[n_value_in_sqm]),
          present(number[n_perimeter_in_mm]), present(number[n_thickness_in_m]), present(number[n_volume_in_m3]),
      };
    }

    const std::int32_t points = field[a_point_count];
    // Dividing the remaining doubles by 2 keeps the comparison free of overflow in points * 2;
    // with 10 doubles and 4 consumed, at most 3 more points fit.
    if (points < 0 || static_cast<std::size_t>(points) > (records.points.size() - point_at) / 2) return std::nullopt;
    annotation.points.resize(static_cast<std::size_t>(points));
    for (PagePoint& point : annotation.points) {
      point = PagePoint{records.points[point_at], records.points[point_at + 1]};
      point_at += 2;
    }
  }
  // Points left unclaimed by any annotation make the records inconsistent.
  if (point_at != records.points.size()) return std::nullopt;
  return annotations;
}

RowRecords row_records(std::span<const TakeoffRow> rows) {
  RowRecords out;
  // Fields and numbers are sized up front and written by pointer per row; only the text block
  // grows.
  out.fields.resize(rows.size() * r_field_count);
  out.numbers.resize(rows.size() * v_number_count);
  out.text.reserve(rows.size() * 48);
  StringTable strings{out};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const TakeoffRow& row = rows[i];
    std::int32_t* field = out.fields.data() + i * r_field_count;
    field[r_id] = strings.index_of(row.id);
    field[r_file_id] = strings.index_of(row.file_id);
    field[r_kind] = strings.index_of(display_kind_name(row.kind));
    field[r_kind_label] = strings.index_of(row.kind_label);
    field[r_label] = strings.index_of(row.label);
    field[r_measure_kind] = strings.index_of(measure_kind_name(row.measure_kind));
    field[r_unit] = strings.index_of(row.unit);
    field[r_source] = strings.index_of(source_class_name(row.source));
    field[r_source_label] = strings.index_of(row.source_label);
    field[r_status] = strings.index_of(row.status);
    field[r_status_label] = strings.index_of(row.status_label);
    field[r_review_status] = strings.index_of(row.review_status);
    field[r_review_status_label] = strings.index_of(row.review_status_label);
    field[r_color] = strings.index_of(row.color);
    field[r_subject] = strings.index_of(row.subject);
    field[r_layer] = strings.index_of(row.layer);
    // An empty author takes -1 instead of a table entry, which the reader treats as null.
    field[r_author] = row.author.empty() ? -1 : strings.index_of(row.author);
    field[r_visibility] = strings.index_of(row.visibility);
    field[r_index] = row.index;
    field[r_page_index] = row.page_index;
    field[r_uncalibrated] = row.uncalibrated ? 1 : 0;

    double* number = out.numbers.data() + i * v_number_count;
    number[v_measure_value] = plain(row.measure_value);
    number[v_base_value] = plain(row.base_value);
    number[v_unit_price] = plain(row.unit_price);
    number[v_amount] = plain(row.amount);
    number[v_perimeter] = plain(row.perimeter);
    number[v_thickness] = plain(row.thickness);
    number[v_volume] = plain(row.volume);
  }
  return out;
}

}  // namespace veridraft::wasm
