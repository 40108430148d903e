#pragma once

// The check calculators: rebar weight, rectangular section properties and a concrete cover
// comparison. Each answers a glass-box record (inputs, formula, source, steps, result) and never a
// safety verdict. Pure functions on values; safe to call from any thread.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace veridraft {

// A value of a calculation record: absent, a number, a text or a flag.
using CalcValue = std::variant<std::monostate, double, std::string, bool>;
// Named values in the order they are shown.
using CalcValues = std::vector<std::pair<std::string, CalcValue>>;

// The standard a table was copied from.
struct CalcReference {
  std::string standard;
  std::string version;
  std::string as_of;  // date text
  std::string note;
};

struct Calculation {
  CalcValues inputs;
  std::string formula;
  std::variant<CalcReference, std::string> source;  // a reference record or a text
  std::vector<std::string> steps;
  CalcValues result;
};

// A calculation, or the message saying which input is unusable.
struct CalculationOutcome {
  std::optional<Calculation> calculation;
  std::string error;
};

// One row of the KS D 3504 nominal table.
struct RebarSize {
  std::string_view label;  // "D10" … "D32"
  double area_mm2;
  double unit_mass_kg_m;
  double diameter_mm;
};

// The number text of steps and results: rounded to 3 decimals, trailing zeros and a trailing
// point dropped ("39.8", "2", "173.205"); non-finite values print "NaN", "Infinity", "-Infinity".
std::string calc_number_text(double value);

// The table row a bar label names, or none. Upper-cases the text; every "D<digits>" that starts the
// text or follows a non-letter (with one optional letter before the D: HD25, SD19) is tried in
// order; failing those, the first run of digits anywhere ("25" → D25, "SD-19" → D19).
std::optional<RebarSize> find_rebar_size(std::string_view bar_label);

// The eight sizes in table order.
const std::vector<RebarSize>& rebar_sizes();

// A key of the cover table and its label.
struct CoverKey {
  std::string_view key;
  std::string_view label;
};
// Exposures and member types in table order (the calculator's choices).
const std::vector<CoverKey>& cover_exposures();
const std::vector<CoverKey>& cover_member_types();

// W = L × w. Fails with "rebarWeight: 길이가 유효하지 않음 (lengthM=<L>)" for a negative or
// non-finite length and "rebarWeight: 미수록 철근 호칭 "<label>" (KS D 3504 D10~D32만 수록)" for an
// unknown bar. The label shown is the bar that was looked up ("2-D25" shows D25).
CalculationOutcome rebar_weight(double length_m, std::string_view bar_label);

// A, I, Z and r of a b × h rectangle (millimetres). Fails with "sectionProps: 폭 b 가 유효하지 않음
// (b=<b>)" or "sectionProps: 높이 h 가 유효하지 않음 (h=<h>)" unless both are finite and positive.
CalculationOutcome section_props(double b_mm, double h_mm);

// Compares a declared cover with the KDS 14 20 50 minimum for (exposure, member type). Results
// `comparison` "below_min", "meets_or_exceeds" or "no_reference" (a combination or key not in the
// table), always with `requiresEngineerReview` true. Fails with "coverCheck: 표기 피복이 유효하지
// 않음 (declaredMm=<d>)" for a negative or non-finite cover.
CalculationOutcome cover_check(std::string_view member_type, std::string_view exposure, double declared_mm);

// The record as JSON text: {"inputs", "formula", "source", "steps", "result"}, keys of inputs and
// result in record order, absent values as null.
std::string calculation_json(const Calculation& calculation);

}  // namespace veridraft
