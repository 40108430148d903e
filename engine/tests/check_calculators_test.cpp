/*
 * Tests the check calculators that turn drawing values into a recorded Calculation: rebar weight
 * from a bar label and length, rectangular section properties, and concrete cover compared with a
 * reference table. Each result carries its inputs, readable steps, named result values and a
 * source, and calculation_json serialises that record. Bad input yields an error message instead
 * of a calculation.
 */
#include "veridraft/check_calculators.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace veridraft {
namespace {

// Renders the named result value as text so cases compare strings. Numbers go through
// calc_number_text, and bools become true or false. Any other alternative is "none", and an absent
// name is "missing".
std::string text_of(const CalcValues& values, const std::string& key) {
  for (const auto& [name, value] : values) {
    if (name == key) {
      if (const auto* text = std::get_if<std::string>(&value)) return *text;
      if (const auto* number = std::get_if<double>(&value)) return calc_number_text(*number);
      if (std::holds_alternative<bool>(value)) return std::get<bool>(value) ? "true" : "false";
      return "none";
    }
  }
  return "missing";
}

TEST(CalcNumberText, RoundsToThreeDecimalsWithoutTrailingZeros) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {10 * 3.98, "39.8"},      {12.5, "12.5"}, {2.0, "2"},        {173.20508075688772, "173.205"},
      {5.4e9, "5400000000"},    {-0.0001, "0"}, {0.0005, "0.001"}, {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {-INFINITY, "-Infinity"},
  };
  // Numbers keep at most three decimals and drop trailing zeros and a bare point, so 2.0 prints as
  // 2 and 173.20508… as 173.205. A tiny negative rounds to plain 0 with no sign, and NaN and
  // infinities print as words.
  for (const auto& c : cases) EXPECT_EQ(calc_number_text(c.value), c.text) << c.value;
}

TEST(RebarLookup, LabelsResolveToTheBarTheyName) {
  const struct {
    const char* label;
    const char* found;  // "" = none
  } cases[] = {
      {"D25", "D25"},   {"d13", "D13"}, {"HD25", "D25"},
      {"SD-19", "D19"}, {"25", "D25"},  {"2-D25", "D25"},  // the count before the bar is not the size
      {"D40", ""},      {"abc", ""},    {"SD400 D16", "D16"},
  };
  // Letter prefixes and hyphens around the size are skipped. A count before a hyphen (2-D25) and a
  // grade number (SD400) are not read as the size, and sizes outside the table, such as D40, find
  // nothing.
  for (const auto& c : cases) {
    const auto size = find_rebar_size(c.label);
    EXPECT_EQ(size ? std::string{size->label} : std::string{}, c.found) << c.label;
  }
}

TEST(RebarWeight, D25OverTenMetres) {
  const auto outcome = rebar_weight(10, "D25");
  ASSERT_TRUE(outcome.calculation) << outcome.error;
  const Calculation& calc = *outcome.calculation;
  // The steps record the lookup, the formula and the result: 10 m × 3.98 kg/m = 39.8 kg.
  EXPECT_EQ(calc.steps, (std::vector<std::string>{"호칭 D25 조회 → 단위중량 w = 3.98 kg/m (KS D 3504)",
                                                  "W = 10 m × 3.98 kg/m", "W = 39.8 kg"}));
  EXPECT_EQ(text_of(calc.result, "weightKg"), "39.8");
  EXPECT_EQ(std::get<CalcReference>(calc.source).standard, "KS D 3504");
}

TEST(RebarWeight, ShowsTheBarThatWasLookedUp) {
  const auto outcome = rebar_weight(1, "2-D25");
  ASSERT_TRUE(outcome.calculation);
  // The result names the bar found, not the label typed, so "2-D25" reports D25 and 1 m weighs
  // 3.98 kg.
  EXPECT_EQ(text_of(outcome.calculation->result, "barLabel"), "D25");
  EXPECT_EQ(text_of(outcome.calculation->result, "weightKg"), "3.98");
}

TEST(CalculatorErrors, NameTheUnusableInput) {
  const struct {
    CalculationOutcome outcome;
    const char* error;
  } cases[] = {
      {rebar_weight(10, "D40"), "rebarWeight: 미수록 철근 호칭 \"D40\" (KS D 3504 D10~D32만 수록)"},
      {rebar_weight(-1, "D25"), "rebarWeight: 길이가 유효하지 않음 (lengthM=-1)"},
      {rebar_weight(std::nan(""), "D25"), "rebarWeight: 길이가 유효하지 않음 (lengthM=NaN)"},
      {section_props(0, 600), "sectionProps: 폭 b 가 유효하지 않음 (b=0)"},
      {section_props(300, -5), "sectionProps: 높이 h 가 유효하지 않음 (h=-5)"},
      {cover_check("beam_column", "no_earth_indoor", -1), "coverCheck: 표기 피복이 유효하지 않음 (declaredMm=-1)"},
  };
  // Each message starts with the calculator's name and repeats the rejected value, NaN included.
  for (const auto& c : cases) {
    EXPECT_FALSE(c.outcome.calculation);
    EXPECT_EQ(c.outcome.error, c.error);
  }
}

TEST(SectionProps, ThreeHundredBySixHundred) {
  const auto outcome = section_props(300, 600);
  ASSERT_TRUE(outcome.calculation);
  const Calculation& calc = *outcome.calculation;
  // For b = 300 and h = 600, A = 180000 and I = b·h³ / 12 = 5.4e9. S = b·h² / 6 = 18000000, and r
  // = √(I/A) = √30000 = 173.205.
  EXPECT_EQ(text_of(calc.result, "area"), "180000");
  EXPECT_EQ(text_of(calc.result, "momentOfInertia"), "5400000000");
  EXPECT_EQ(text_of(calc.result, "sectionModulus"), "18000000");
  EXPECT_EQ(text_of(calc.result, "radiusOfGyration"), "173.205");
  EXPECT_EQ(calc.steps.back(), "r = √(I/A) = √(5400000000 / 180000) = 173.205");
  EXPECT_EQ(std::get<std::string>(calc.source), "순수 기하 계산 (직사각형 단면 제원)");
}

TEST(CoverCheck, ComparesWithTheTableAndNeverDecides) {
  const struct {
    const char* member;
    const char* exposure;
    double declared;
    const char* comparison;
    const char* min;
    const char* last_step;
  } cases[] = {
      {"beam_column", "no_earth_indoor", 40, "meets_or_exceeds", "40",
       "→ declared(40) ≥ min(40) : 기준 이상(판정 아님, 확인 요망)"},
      {"beam_column", "no_earth_indoor", 35, "below_min", "40", "→ declared(35) < min(40) : 확인 요망"},
      {"beam_column", "earth_exposed", 60, "no_reference", "none", "→ 테이블 미수록: 대조 불가, 원문 확인 필요"},
      {"other", "no_earth_indoor", 60, "no_reference", "none", "→ 테이블 미수록: 대조 불가, 원문 확인 필요"},
      {"other", "earth_permanent", 80, "meets_or_exceeds", "75",
       "→ declared(80) ≥ min(75) : 기준 이상(판정 아님, 확인 요망)"},
  };
  // Every outcome asks for engineer review, including one with no table entry. The comparison is
  // one of meets_or_exceeds, below_min or no_reference, and minMm reads "none" when the member and
  // exposure pair is not in the table.
  for (const auto& c : cases) {
    const auto outcome = cover_check(c.member, c.exposure, c.declared);
    ASSERT_TRUE(outcome.calculation) << outcome.error;
    const Calculation& calc = *outcome.calculation;
    EXPECT_EQ(text_of(calc.result, "comparison"), c.comparison) << c.member << " " << c.exposure;
    EXPECT_EQ(text_of(calc.result, "minMm"), c.min);
    EXPECT_EQ(text_of(calc.result, "requiresEngineerReview"), "true");
    EXPECT_EQ(calc.steps.back(), c.last_step);
  }
  const auto meets = cover_check("beam_column", "no_earth_indoor", 40);
  EXPECT_EQ(meets.calculation->steps.front(),
            "노출 \"옥외/흙 비접촉(실내)\" × 부재 \"보·기둥(주근)\" 조회 (KDS 14 20 50)");
  // The note states the gap: +0 mm when the declared cover equals the minimum of 40, and 5 mm when
  // 35 falls short of it.
  EXPECT_NE(text_of(meets.calculation->result, "note").find("(차 +0 mm)"), std::string::npos);
  const auto below = cover_check("beam_column", "no_earth_indoor", 35);
  EXPECT_NE(text_of(below.calculation->result, "note").find("(차 5 mm)"), std::string::npos);
}

TEST(CalculationJson, KeepsRecordOrderAndEscapes) {
  // Unlike beam_column, the other member type has an entry for this exposure, with a minimum of
  // 50.
  const auto calc = cover_check("other", "earth_exposed", 50).calculation;
  ASSERT_TRUE(calc);
  const std::string json = calculation_json(*calc);
  // rfind at position 0 is a starts-with check: inputs come first, in the order the calculator
  // recorded them.
  EXPECT_EQ(json.rfind("{\"inputs\":{\"memberType\":\"other\",\"exposure\":\"earth_exposed\",\"declaredMm\":50}", 0),
            0U);
  EXPECT_NE(json.find("\"minMm\":50"), std::string::npos);
  // Quotes inside step text are escaped in the JSON.
  EXPECT_NE(json.find("\"steps\":[\"노출 \\\"흙 접함·옥외 노출\\\""), std::string::npos);
  // The record ends with the result object, whose last key is requiresEngineerReview.
  EXPECT_NE(json.find("\"requiresEngineerReview\":true}}"), std::string::npos);
}

}  // namespace
}  // namespace veridraft
