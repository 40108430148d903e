#pragma once

// Scale calibration: page units per real millimetre, standard scales and their labels.
// Pure functions on values; safe to call from any thread.

#include <array>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "veridraft/page_point.hpp"

namespace veridraft {

// Millimetres per PDF point at 1:1. Deliberately the rounded 25.4/72, not the exact quotient:
// stored calibrations and the standard scale table were made with this value.
inline constexpr double kMmPerPdfPoint = 0.3528;

enum class CalibrationMethod { manual, automatic };

// How many page units make one real millimetre on one page. Immutable once made; replaced whole.
struct Calibration {
  double pdf_points_per_mm = 0;
  CalibrationMethod method = CalibrationMethod::manual;
  std::string calibrated_at;  // ISO-8601 text, given by the caller (the engine has no clock)
  double reference_points = 0;
  double reference_known_mm = 0;
};

// True when the record can convert lengths: its points-per-mm is finite and positive.
bool is_usable(const Calibration& calibration) noexcept;

// A standard drawing scale "1:N" and its points-per-mm, 1 / (0.3528 × N).
struct StandardScale {
  std::string_view key;
  double ratio;
  double pdf_points_per_mm;
};

// The standard scales in table order (the order breaks ties when a detected scale is matched).
std::span<const StandardScale> standard_scales() noexcept;

// A calibration or the message saying why none could be made.
struct CalibrationOutcome {
  std::optional<Calibration> calibration;
  std::string error;
};

// From a drawn reference line p1–p2 (page units) and its real length in mm. Fails with
// "Calibration line has zero length" or "Known length must be positive" (also for non-finite input).
CalibrationOutcome make_manual_calibration(PagePoint p1, PagePoint p2, double known_mm, std::string calibrated_at);

// The "auto" calibration of a standard scale key such as "1:100". Fails with "Unknown scale: <key>".
CalibrationOutcome calibration_from_standard_scale(std::string_view key, std::string calibrated_at);

// N of the ratio 1:N, 1 / (pdfPointsPerMm × 0.3528); 0 when points-per-mm is missing or 0.
double scale_ratio(double pdf_points_per_mm) noexcept;

// "1:<N>", N rounded half upward to an integer from 10 up and to one decimal below 10, printed
// without trailing zeros; "—" when N is not finite or not positive.
std::string scale_label_of_ratio(double ratio);

// scale_label_of_ratio of the calibration's ratio.
std::string scale_label(double pdf_points_per_mm);

// The standard key nearest to a ratio read from free text ("S=1:1,000", "1 / 50"); none when the
// text holds no ratio or its number is not positive. Ties go to the key listed first.
std::optional<std::string_view> parse_detected_scale(std::string_view text);

// What the sheet list's scale cell shows, as data: the first of the distinct labels of the page
// calibrations (in the given order, "—" dropped) and how many distinct labels there are. The
// client words it in the interface language (none → "미설정", one → the label, several →
// "<first> 외"). Never fails; safe from any thread.
struct SheetScaleSummary {
  std::string first_label;  // empty when there is none
  std::size_t distinct = 0;
};
SheetScaleSummary sheet_scale_summary(std::span<const Calibration> page_calibrations);

// Calibrations of an editor view by page key "<fileId>:<pageIndex>" (legacy "page-<n>" for "f0").
using CalibrationMap = std::map<std::string, Calibration, std::less<>>;

// "<fileId>:<pageIndex>", an empty file id counting as "f0".
std::string page_key(std::string_view file_id, int page_index);

// The calibration of one page: its page key, else for file "f0" the legacy "page-<n>" key; none
// when neither holds a usable record.
std::optional<Calibration> calibration_for(const CalibrationMap& calibrations, std::string_view file_id,
                                           int page_index);

}  // namespace veridraft
