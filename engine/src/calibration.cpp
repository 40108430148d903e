/*
 * Converts drawing scales into calibrations of PDF points per millimetre and back into "1:N"
 * labels. A calibration comes either from two picked points and a known length, or from a fixed
 * table of standard ratios; parse_detected_scale maps ratio text found on a page onto that table.
 * scale_ratio and scale_label_of_ratio invert the points-per-mm value for display, and
 * sheet_scale_summary condenses a sheet's pages. Calibrations are kept under keys built by
 * page_key and looked up through calibration_for.
 */
#include "veridraft/calibration.hpp"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "veridraft/annotation_rules.hpp"
#include "veridraft/number_format.hpp"

namespace veridraft {
namespace {

constexpr StandardScale standard(std::string_view key, double ratio) {
  // Points per mm is the inverse of the millimetres one point covers at this ratio, so scale_ratio
  // below gives the ratio back exactly.
  return StandardScale{key, ratio, 1.0 / (kMmPerPdfPoint * ratio)};
}

constexpr std::array kStandardScales{
    standard("1:1", 1),     standard("1:10", 10),   standard("1:20", 20),   standard("1:50", 50),
    standard("1:100", 100), standard("1:200", 200), standard("1:500", 500), standard("1:1000", 1000),
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_space(char c) { return c == ' ' || c == '\t'; }

// The ratio run after "1 : " or "1 / " at the leftmost place the pattern matches.
std::optional<std::string_view> find_ratio_run(std::string_view text) {
  // Each '1' is tried as a start; spaces or tabs may surround the ':' or '/', and the run keeps
  // digits, dots and commas, so "1 : 1,000" yields "1,000".
  for (std::size_t start = 0; start < text.size(); ++start) {
    if (text[start] != '1') continue;
    std::size_t i = start + 1;
    while (i < text.size() && is_space(text[i])) ++i;
    if (i >= text.size() || (text[i] != ':' && text[i] != '/')) continue;
    ++i;
    while (i < text.size() && is_space(text[i])) ++i;
    if (i >= text.size() || !is_digit(text[i])) continue;
    std::size_t end = i;
    while (end < text.size() && (is_digit(text[end]) || text[end] == '.' || text[end] == ',')) ++end;
    return text.substr(i, end - i);
  }
  return std::nullopt;
}

// The longest leading decimal number of a run of digits and dots ("1.5.3" → 1.5).
double leading_decimal(std::string_view digits_and_dots) {
  std::size_t end = 0;
  while (end < digits_and_dots.size() && is_digit(digits_and_dots[end])) ++end;
  if (end < digits_and_dots.size() && digits_and_dots[end] == '.') {
    ++end;
    while (end < digits_and_dots.size() && is_digit(digits_and_dots[end])) ++end;
  }
  const std::string number{digits_and_dots.substr(0, end)};
  return std::strtod(number.c_str(), nullptr);
}

}  // namespace

bool is_usable(const Calibration& calibration) noexcept {
  // Zero, negative, NaN and infinite values are rejected, so callers may divide by
  // pdf_points_per_mm.
  return std::isfinite(calibration.pdf_points_per_mm) && calibration.pdf_points_per_mm > 0;
}

std::span<const StandardScale> standard_scales() noexcept { return kStandardScales; }

CalibrationOutcome make_manual_calibration(PagePoint p1, PagePoint p2, double known_mm, std::string calibrated_at) {
  const double length = distance(p1, p2);
  if (!std::isfinite(length) || length == 0) return {std::nullopt, "Calibration line has zero length"};
  if (!std::isfinite(known_mm) || known_mm <= 0) return {std::nullopt, "Known length must be positive"};
  // The picked length over the known length: 200 points drawn for 1000 mm gives 0.2 points per mm.
  return {Calibration{length / known_mm, CalibrationMethod::manual, std::move(calibrated_at), length, known_mm}, {}};
}

CalibrationOutcome calibration_from_standard_scale(std::string_view key, std::string calibrated_at) {
  for (const StandardScale& scale : kStandardScales) {
    if (scale.key == key) {
      // Standard calibrations record zero for the picked length and known mm, as no line was
      // drawn.
      return {Calibration{scale.pdf_points_per_mm, CalibrationMethod::automatic, std::move(calibrated_at), 0, 0}, {}};
    }
  }
  return {std::nullopt, "Unknown scale: " + std::string{key}};
}

double scale_ratio(double pdf_points_per_mm) noexcept {
  // Zero and NaN give ratio 0; infinite and negative inputs also end up printed as "—" through the
  // range check below.
  if (pdf_points_per_mm == 0 || std::isnan(pdf_points_per_mm)) return 0;
  return 1.0 / (pdf_points_per_mm * kMmPerPdfPoint);
}

std::string scale_label(double pdf_points_per_mm) { return scale_label_of_ratio(scale_ratio(pdf_points_per_mm)); }

std::string scale_label_of_ratio(double ratio) {
  if (!std::isfinite(ratio) || ratio <= 0) return "—";
  // From 10 up the ratio is rounded to a whole number: 123.4 prints "1:123" and 99.5 prints
  // "1:100".
  if (ratio >= 10) return "1:" + format_fixed(std::floor(ratio + 0.5), 0);
  // Whole tenths keep the printed digits exact: 7.25 → 73 tenths → "7.3", 9.96 → 100 → "10".
  const double tenths = std::floor(ratio * 10 + 0.5);
  const double whole = std::floor(tenths / 10);
  const double fraction = tenths - whole * 10;
  std::string label = "1:" + format_fixed(whole, 0);
  // A zero tenth is left off, so 2.04 prints "1:2" rather than "1:2.0".
  if (fraction != 0) label += "." + format_fixed(fraction, 0);
  return label;
}

std::optional<std::string_view> parse_detected_scale(std::string_view text) {
  const std::optional<std::string_view> run = find_ratio_run(text);
  if (!run) return std::nullopt;
  std::string without_commas;
  for (char c : *run) {
    if (c != ',') without_commas += c;
  }
  // Commas count only as thousands separators: "1,000" becomes 1000; "1:0" yields no key.
  const double number = leading_decimal(without_commas);
  if (!std::isfinite(number) || number <= 0) return std::nullopt;
  // An exact "1:<number>" key is the nearest one too (difference 0), so one scan serves both.
  const StandardScale* best = nullptr;
  double best_difference = 0;
  for (const StandardScale& scale : kStandardScales) {
    const double difference = std::fabs(scale.ratio - number);
    // Strict less-than keeps the earlier entry on a tie: 75 is 25 from both 50 and 100, so it maps
    // to "1:50".
    if (best == nullptr || difference < best_difference) {
      best = &scale;
      best_difference = difference;
    }
  }
  return best->key;
}

SheetScaleSummary sheet_scale_summary(std::span<const Calibration> page_calibrations) {
  std::vector<std::string> labels;
  for (const Calibration& calibration : page_calibrations) {
    std::string label = scale_label(calibration.pdf_points_per_mm);
    if (label == "—") continue;
    bool seen = false;
    for (const std::string& existing : labels) seen = seen || existing == label;
    if (!seen) labels.push_back(std::move(label));
  }
  if (labels.empty()) return {};
  // The first distinct usable label and the number of distinct labels; with no usable page the
  // default summary.
  return {labels.front(), labels.size()};
}

std::string page_key(std::string_view file_id, int page_index) {
  return std::string{annotation_file_id(file_id)} + ":" + std::to_string(page_index);
}

std::optional<Calibration> calibration_for(const CalibrationMap& calibrations, std::string_view file_id,
                                           int page_index) {
  const auto usable = [&](const std::string& key) -> std::optional<Calibration> {
    const auto found = calibrations.find(key);
    if (found == calibrations.end() || !is_usable(found->second)) return std::nullopt;
    return found->second;
  };
  // The page's own key wins; a "page-<index>" key is tried only for the file whose normalised id
  // equals kFirstFileId, and unusable entries count as absent in both lookups.
  if (auto own = usable(page_key(file_id, page_index))) return own;
  if (annotation_file_id(file_id) == kFirstFileId) return usable("page-" + std::to_string(page_index));
  return std::nullopt;
}

}  // namespace veridraft
