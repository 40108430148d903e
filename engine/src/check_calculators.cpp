/*
 * Provides three reference calculators for drawing checks, each returning either a Calculation or
 * an error message: rebar weight from length and bar name, rectangular section properties, and a
 * comparison of declared concrete cover against a minimum-cover table. Every Calculation carries
 * its inputs, a formula text, a source that is a reference record or plain text, readable steps
 * and named results. Numbers in step texts go through calc_number_text, and calculation_json
 * serialises the whole record as one JSON object with a fixed key order.
 */
#include "veridraft/check_calculators.hpp"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "veridraft/number_format.hpp"

namespace veridraft {
namespace {

constexpr std::string_view kReferenceNote =
    "작성 시점의 자료입니다. 사용 전 국가건설기준센터 등 공식 기준 포털에서 해당 기준의 최신 원문을 반드시 "
    "재확인하세요.";

CalcReference rebar_reference() { return {"KS D 3504", "2021 (작성 시점)", "2026-06-02", std::string{kReferenceNote}}; }
CalcReference cover_reference() {
  return {"KDS 14 20 50", "2022 (작성 시점)", "2026-06-02", std::string{kReferenceNote}};
}

// Minimum cover (mm) by exposure row and member column; 0 = not listed.
constexpr std::array<std::array<int, 4>, 3> kMinCoverMm{{
    {75, 75, 75, 75},  // earth_permanent
    {40, 0, 0, 50},    // earth_exposed
    {20, 40, 30, 0},   // no_earth_indoor
}};

// The position found is the row or column used in kMinCoverMm, so the order of cover_exposures and
// cover_member_types must match that table's rows and columns.
std::optional<std::size_t> index_of(const std::vector<CoverKey>& keys, std::string_view key) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].key == key) return i;
  }
  return std::nullopt;
}

std::string label_of(const std::vector<CoverKey>& keys, std::string_view key) {
  const auto index = index_of(keys, key);
  // Unknown keys fall back to the raw key text, so messages still show what was asked for.
  return std::string{index ? keys[*index].label : key};
}

std::optional<RebarSize> size_named(std::string_view digits) {
  for (const RebarSize& size : rebar_sizes()) {
    // Labels are compared without their first character, so digits "13" find "D13" while "130"
    // finds nothing.
    if (size.label.substr(1) == digits) return size;
  }
  return std::nullopt;
}

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view digit_run(std::string_view text, std::size_t from) {
  std::size_t end = from;
  while (end < text.size() && is_digit(text[end])) ++end;
  return text.substr(from, end - from);
}

std::string n(double value) { return calc_number_text(value); }

}  // namespace

const std::vector<RebarSize>& rebar_sizes() {
  static const std::vector<RebarSize> sizes{
      {"D10", 71.33, 0.56, 9.53}, {"D13", 126.7, 0.995, 12.7}, {"D16", 198.6, 1.56, 15.9}, {"D19", 286.5, 2.25, 19.1},
      {"D22", 387.1, 3.04, 22.2}, {"D25", 506.7, 3.98, 25.4},  {"D29", 642.4, 5.04, 28.6}, {"D32", 794.2, 6.23, 31.8},
  };
  return sizes;
}

const std::vector<CoverKey>& cover_exposures() {
  static const std::vector<CoverKey> keys{
      {"earth_permanent", "수중·영구 흙매립"},
      {"earth_exposed", "흙 접함·옥외 노출"},
      {"no_earth_indoor", "옥외/흙 비접촉(실내)"},
  };
  return keys;
}

const std::vector<CoverKey>& cover_member_types() {
  static const std::vector<CoverKey> keys{
      {"slab_wall_joist", "슬래브·벽·장선"},
      {"beam_column", "보·기둥(주근)"},
      {"tie_stirrup_spiral", "띠철근·스터럽·나선철근"},
      {"other", "기타 부재"},
  };
  return keys;
}

std::string calc_number_text(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // Three decimals, then trailing zeros and a bare point are dropped, so 2.500 becomes "2.5" and
  // 3.000 becomes "3"; non-finite values get names instead of digits.
  std::string text = format_fixed(value, 3);
  const auto point = text.find('.');
  if (point != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  // A small negative value that trims to "-0" is printed as "0".
  if (text == "-0") text = "0";
  return text;
}

std::optional<RebarSize> find_rebar_size(std::string_view bar_label) {
  std::string upper{bar_label};
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string_view text = upper;
  for (std::size_t start = 0; start < text.size(); ++start) {
    // Starts just after a letter are skipped, so each word is tried once from its beginning:
    // "HD13" matches through its optional first letter, "2-D16" at the D.
    if (start > 0 && is_letter(text[start - 1])) continue;
    // One optional letter, then "D" and digits.
    std::size_t d = start;
    if (text[d] != 'D' && is_letter(text[d]) && d + 1 < text.size()) ++d;
    if (text[d] != 'D') continue;
    const auto digits = digit_run(text, d + 1);
    if (digits.empty()) continue;
    if (const auto size = size_named(digits)) return size;
  }
  // Without a D-form match, the first digit run anywhere is looked up and its result returned as
  // is, so "L=5 D50" stops at "5" and yields nothing.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (is_digit(text[i])) return size_named(digit_run(text, i));
  }
  return std::nullopt;
}

CalculationOutcome rebar_weight(double length_m, std::string_view bar_label) {
  // Zero length is accepted and gives zero weight; negative or non-finite lengths are errors.
  if (!std::isfinite(length_m) || length_m < 0) {
    return {std::nullopt, "rebarWeight: 길이가 유효하지 않음 (lengthM=" + n(length_m) + ")"};
  }
  const auto size = find_rebar_size(bar_label);
  if (!size) {
    return {std::nullopt,
            "rebarWeight: 미수록 철근 호칭 \"" + std::string{bar_label} + "\" (KS D 3504 D10~D32만 수록)"};
  }
  const std::string label{size->label};
  const double w = size->unit_mass_kg_m;
  // Weight is length times unit mass: 12 m of a bar at 0.5 kg/m gives 6 kg.
  const double weight = length_m * w;
  Calculation calc;
  // Inputs keep the caller's bar text, while the result carries the matched label, so "hd13" is
  // reported as "D13".
  calc.inputs = {{"lengthM", length_m}, {"barLabel", std::string{bar_label}}};
  calc.formula = "W = L × w  (w: 단위중량)";
  calc.source = rebar_reference();
  calc.steps = {
      "호칭 " + label + " 조회 → 단위중량 w = " + n(w) + " kg/m (KS D 3504)",
      "W = " + n(length_m) + " m × " + n(w) + " kg/m",
      "W = " + n(weight) + " kg",
  };
  calc.result = {{"barLabel", label}, {"lengthM", length_m}, {"unitMassKgM", w}, {"weightKg", weight}};
  return {std::move(calc), {}};
}

CalculationOutcome section_props(double b, double h) {
  if (!std::isfinite(b) || b <= 0) return {std::nullopt, "sectionProps: 폭 b 가 유효하지 않음 (b=" + n(b) + ")"};
  if (!std::isfinite(h) || h <= 0) return {std::nullopt, "sectionProps: 높이 h 가 유효하지 않음 (h=" + n(h) + ")"};
  const double area = b * h;
  // Worked: b=200, h=400 gives A=80000, I=1066666666.667, Z=5333333.333 and r≈115.47, in whatever
  // unit b and h share.
  const double inertia = b * h * h * h / 12;
  const double modulus = b * h * h / 6;
  const double radius = std::sqrt(inertia / area);
  Calculation calc;
  calc.inputs = {{"b", b}, {"h", h}};
  calc.formula = "A=b·h, I=b·h³/12, Z=b·h²/6, r=√(I/A)";
  calc.source = std::string{"순수 기하 계산 (직사각형 단면 제원)"};
  calc.steps = {
      "A = " + n(b) + " × " + n(h) + " = " + n(area),
      "I = " + n(b) + " × " + n(h) + "³ / 12 = " + n(inertia),
      "Z = " + n(b) + " × " + n(h) + "² / 6 = " + n(modulus),
      "r = √(I/A) = √(" + n(inertia) + " / " + n(area) + ") = " + n(radius),
  };
  calc.result = {
      {"area", area}, {"momentOfInertia", inertia}, {"sectionModulus", modulus}, {"radiusOfGyration", radius}};
  return {std::move(calc), {}};
}

CalculationOutcome cover_check(std::string_view member_type, std::string_view exposure, double declared) {
  if (!std::isfinite(declared) || declared < 0) {
    return {std::nullopt, "coverCheck: 표기 피복이 유효하지 않음 (declaredMm=" + n(declared) + ")"};
  }
  const CalcReference reference = cover_reference();
  const std::string exposure_label = label_of(cover_exposures(), exposure);
  const std::string member_label = label_of(cover_member_types(), member_type);
  const auto row = index_of(cover_exposures(), exposure);
  const auto column = index_of(cover_member_types(), member_type);
  // Unknown exposure or member keys and table cells holding 0 both leave min at 0, which means no
  // reference, not a zero minimum.
  const int min = row && column ? kMinCoverMm[*row][*column] : 0;

  Calculation calc;
  calc.inputs = {
      {"memberType", std::string{member_type}}, {"exposure", std::string{exposure}}, {"declaredMm", declared}};
  calc.formula = "compare(declared, min)  — 대조만, 판정 아님";
  calc.steps = {"노출 \"" + exposure_label + "\" × 부재 \"" + member_label + "\" 조회 (" + reference.standard + ")"};
  std::string comparison;
  std::string note;
  CalcValue min_value;
  // In this branch min_value stays default-constructed instead of holding a number.
  if (min == 0) {
    comparison = "no_reference";
    note = "이 조합(" + exposure_label + " / " + member_label + ")은 참조 테이블에 수록되지 않았습니다. 기준 원문(" +
           reference.standard + ", " + reference.version + ")을 직접 확인 요망. 구조기술사 검토 필요.";
    calc.steps.push_back("→ 테이블 미수록: 대조 불가, 원문 확인 필요");
  } else {
    const double minimum = min;
    min_value = minimum;
    calc.steps.push_back("기준 최소 피복 min = " + n(minimum) + " mm");
    calc.steps.push_back("표기 피복 declared = " + n(declared) + " mm");
    // Equality meets the minimum: declared 40 against min 40 gives meets_or_exceeds with a
    // difference of +0.
    if (declared < minimum) {
      comparison = "below_min";
      note = "표기 피복 " + n(declared) + " mm 가 참조 최소 " + n(minimum) + " mm 보다 작습니다(차 " +
             n(minimum - declared) + " mm). 확인 요망 — 단정 아님. 구조기술사 검토 필요.";
      calc.steps.push_back("→ declared(" + n(declared) + ") < min(" + n(minimum) + ") : 확인 요망");
    } else {
      comparison = "meets_or_exceeds";
      note = "표기 피복 " + n(declared) + " mm 는 참조 최소 " + n(minimum) + " mm 이상입니다(차 +" +
             n(declared - minimum) +
             " mm). 이는 기준 이상 여부의 단순 대조일 뿐 판정이 아니며, 적용 환경·기준 개정 여부를 확인 요망. "
             "구조기술사 검토 필요.";
      calc.steps.push_back("→ declared(" + n(declared) + ") ≥ min(" + n(minimum) +
                           ") : 기준 이상(판정 아님, 확인 요망)");
    }
  }
  calc.source = reference;
  // requiresEngineerReview is true in every outcome; the comparison is reported, never judged.
  calc.result = {{"exposure", std::string{exposure}},
                 {"memberType", std::string{member_type}},
                 {"minMm", min_value},
                 {"declaredMm", declared},
                 {"comparison", comparison},
                 {"note", note},
                 {"requiresEngineerReview", true}};
  return {std::move(calc), {}};
}

namespace {

void append_json_text(std::string& out, std::string_view text) {
  // Quotes, backslashes and control characters are escaped; bytes from 0x80 up pass through
  // unchanged, so UTF-8 text such as the Korean labels survives.
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void append_json_value(std::string& out, const CalcValue& value) {
  if (const auto* number = std::get_if<double>(&value)) {
    // JSON has no NaN or infinity, so such numbers are written as null.
    if (!std::isfinite(*number)) {
      out += "null";
      return;
    }
    char digits[32];
    // Seventeen significant digits let a reader recover the exact double.
    std::snprintf(digits, sizeof digits, "%.17g", *number);
    out += digits;
  } else if (const auto* text = std::get_if<std::string>(&value)) {
    append_json_text(out, *text);
  } else if (const auto* flag = std::get_if<bool>(&value)) {
    out += *flag ? "true" : "false";
  } else {
    // Any other alternative of CalcValue is written as null.
    out += "null";
  }
}

void append_json_values(std::string& out, const CalcValues& values) {
  out += '{';
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ',';
    append_json_text(out, values[i].first);
    out += ':';
    append_json_value(out, values[i].second);
  }
  out += '}';
}

}  // namespace

std::string calculation_json(const Calculation& calculation) {
  std::string out = "{\"inputs\":";
  append_json_values(out, calculation.inputs);
  out += ",\"formula\":";
  append_json_text(out, calculation.formula);
  out += ",\"source\":";
  // A reference source becomes an object with standard, version, asOf and note; a text source
  // becomes a plain string.
  if (const auto* reference = std::get_if<CalcReference>(&calculation.source)) {
    append_json_values(out, {{"standard", reference->standard},
                             {"version", reference->version},
                             {"asOf", reference->as_of},
                             {"note", reference->note}});
  } else {
    append_json_text(out, std::get<std::string>(calculation.source));
  }
  out += ",\"steps\":[";
  for (std::size_t i = 0; i < calculation.steps.size(); ++i) {
    if (i > 0) out += ',';
    append_json_text(out, calculation.steps[i]);
  }
  out += "],\"result\":";
  append_json_values(out, calculation.result);
  out += '}';
  return out;
}

}  // namespace veridraft
