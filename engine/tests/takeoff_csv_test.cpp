/*
 * Checks the take-off CSV export against stored fixture files byte for byte, then checks its
 * output for an empty list, the escaping of single text fields and the file name. Rows come from
 * derive_rows over a fixed set of annotations with an empty calibration map, so the uncalibrated
 * length row carries no quantity.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "takeoff_fixtures.hpp"
#include "veridraft/takeoff_csv.hpp"

namespace {

using namespace takeoff_fixtures;
using veridraft::AreaUnit;

// Binary mode keeps the file's line ends and leading bytes as stored; a missing file reads as an
// empty string, which then fails the comparison.
std::string read_fixture(const std::string& name) {
  std::ifstream in{std::string{VERIDRAFT_ENGINE_FIXTURES} + "/" + name, std::ios::binary};
  return {std::istreambuf_iterator<char>{in}, std::istreambuf_iterator<char>{}};
}

// Two subjects, a quoted label, a formula-looking subject, prices, a count and an uncalibrated length.
std::vector<TakeoffAnnotation> sample() {
  // The beam has no stored length, and no calibration is passed, so its row has no value.
  TakeoffAnnotation slab = area("a1", 12.5, "슬래브");
  slab.label = "1층 \"A\" 구역, 거실";
  slab.unit_price = 10'000;
  slab.stroke_color = "#2563EB";
  TakeoffAnnotation column = count("c1", "=HYPERLINK(\"http://x\")");
  column.unit_price = 1'500'000.4;
  column.review_status = "approved";
  TakeoffAnnotation beam = length("l1", std::nullopt, "슬래브");
  beam.page_index = 2;
  TakeoffAnnotation second_slab = area("a2", 3.3, "슬래브");
  second_slab.layer = "-구조";
  second_slab.status = "accepted";
  return {slab, column, beam, second_slab};
}

TEST(TakeoffCsv, GroupedExportMatchesTheStoredFileByteForByte) {
  const auto rows = veridraft::derive_rows(sample(), {}, AreaUnit::sqm);
  EXPECT_EQ(veridraft::export_takeoff_csv(rows, true), read_fixture("takeoff_grouped.csv"));
}

TEST(TakeoffCsv, FlatExportMatchesTheStoredFileByteForByte) {
  const auto rows = veridraft::derive_rows(sample(), {}, AreaUnit::sqm);
  EXPECT_EQ(veridraft::export_takeoff_csv(rows, false), read_fixture("takeoff_flat.csv"));
}

// The export has to be identical whichever display unit the rows were derived with.
TEST(TakeoffCsv, IsTheSameFileInSquareMetresAndPyeong) {
  const auto sqm = veridraft::derive_rows(sample(), {}, AreaUnit::sqm);
  const auto pyeong = veridraft::derive_rows(sample(), {}, AreaUnit::pyeong);
  EXPECT_EQ(veridraft::export_takeoff_csv(pyeong, true), veridraft::export_takeoff_csv(sqm, true));
}

TEST(TakeoffCsv, EmptyExportStillHasHeaderAndSummary) {
  const std::string csv = veridraft::export_takeoff_csv({}, true);
  // rfind at position 0 is a starts-with check: the file begins with the UTF-8 byte order mark and
  // then the header.
  EXPECT_EQ(csv.rfind("\xEF\xBB\xBF#,분류 항목,", 0), 0u);
  EXPECT_NE(csv.find("\r\n\r\n물량산출 요약\r\n총 면적,0.00 ㎡\r\n"), std::string::npos);
  const std::string last_line = "\r\n총 마크업 수,0 개";
  // The summary's last line closes the file, with no line break after it.
  EXPECT_EQ(csv.substr(csv.size() - last_line.size()), last_line);
  EXPECT_NE(csv.back(), '\n');
}

// A leading =, +, -, @, tab or CR gets an apostrophe first, and quoting follows when the field
// holds a comma, quote, line feed or CR; so "=A1,B1" becomes '=A1,B1 inside quotes, while a sign
// in mid-text is left alone.
TEST(CsvTextField, NeutralisesFormulasThenQuotes) {
  const std::pair<const char*, const char*> cases[] = {
      {"plain", "plain"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"=1+1", "'=1+1"},
      {"+82", "'+82"},
      {"-5", "'-5"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tx", "'\tx"},
      {"\rx", "\"'\rx\""},
      {"=A1,B1", "\"'=A1,B1\""},
      {"a=b", "a=b"},
      {"", ""},
  };
  for (const auto& [text, field] : cases) EXPECT_EQ(veridraft::csv_text_field(text), field) << text;
}

TEST(TakeoffCsvFileName, IsTheLocalDateWithoutSeparators) {
  // Month and day are padded with zeros to two digits.
  EXPECT_EQ(veridraft::takeoff_csv_file_name(2026, 3, 7), "물량산출_20260307.csv");
}

}  // namespace
