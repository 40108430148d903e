#pragma once

// Take-off annotations in and rows out as flat arrays instead of JSON text: parsing and writing
// JSON in WebAssembly cost most of a take-off, and JavaScript copies typed arrays in one step.
// client/core/engine/takeoffRecords.ts writes and reads the same layouts; keep the two in step.
//
// Strings cross once each in a table: one UTF-8 block with each string's length in UTF-16 code
// units, so that the JavaScript side encodes and decodes once and cuts its strings with slice().
// The block holds well-formed UTF-8 (what TextEncoder writes).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "veridraft/takeoff.hpp"

namespace veridraft::wasm {

// Per annotation in `fields`: the index in the string table of each text field in this order (-1
// when absent), then the flags and the point count.
enum AnnotationField : int {
  a_id,
  a_type,
  a_source,
  a_status,
  a_file_id,
  a_geometry_type,
  a_stroke_color,
  a_fill_color,
  a_label,
  a_subject,
  a_review_status,
  a_layer,
  a_author,
  a_visibility,
  a_measurement_type,
  a_text_fields,  // the number of text fields above
  a_has_symbol = a_text_fields,
  a_has_author_id,
  a_has_measurement,
  a_point_count,
  a_field_count,
};

// Per annotation in `numbers`, NaN when absent; its points follow as x, y pairs in `points`.
enum AnnotationNumber : int {
  n_page_index,
  n_unit_price,
  n_perimeter,
  n_thickness,
  n_volume,
  n_value_in_mm,
  n_value_in_sqm,
  n_perimeter_in_mm,
  n_thickness_in_m,
  n_volume_in_m3,
  n_number_count,
};

struct AnnotationRecords {
  std::vector<std::int32_t> fields;
  std::vector<double> numbers;
  std::vector<double> points;
  std::string text;  // the string table
  std::vector<std::uint32_t> lengths;
};

// The annotations the records describe, or none when the arrays do not agree with each other (a
// count or string index out of range, a text block that ends early or holds bytes left over).
std::optional<std::vector<TakeoffAnnotation>> annotations_of(const AnnotationRecords& records);

// Per row in `fields`: the index of each text in `strings` in this order (-1 for a null author),
// then the row's index, page index and uncalibrated flag.
enum RowField : int {
  r_id,
  r_file_id,
  r_kind,
  r_kind_label,
  r_label,
  r_measure_kind,
  r_unit,
  r_source,
  r_source_label,
  r_status,
  r_status_label,
  r_review_status,
  r_review_status_label,
  r_color,
  r_subject,
  r_layer,
  r_author,
  r_visibility,
  r_index,
  r_page_index,
  r_uncalibrated,
  r_field_count,
};

// Per row in `numbers`: NaN for null. Zero is always +0, as JSON would have written it.
enum RowNumber : int {
  v_measure_value,
  v_base_value,
  v_unit_price,
  v_amount,
  v_perimeter,
  v_thickness,
  v_volume,
  v_number_count,
};

struct RowRecords {
  std::vector<std::int32_t> fields;
  std::vector<double> numbers;
  std::string text;  // the string table
  std::vector<std::uint32_t> lengths;
};

RowRecords row_records(std::span<const TakeoffRow> rows);

// The number of UTF-16 code units of well-formed UTF-8 text.
std::size_t utf16_length(std::string_view utf8) noexcept;

}  // namespace veridraft::wasm
