#pragma once

// The take-off CSV file. Pure functions; safe to call from any thread.

#include <span>
#include <string>
#include <vector>

#include "veridraft/takeoff.hpp"

namespace veridraft {

// The take-off CSV of the given rows in their order: byte-order mark, 16-column header, data rows
// (per subject with a group row and a subtotal row when `grouped`), then the summary block; CR LF
// between lines, none after the last. Area quantities and totals are written in ㎡ whatever unit
// the rows were derived in, so the file (and every amount) is the same in either display unit.
// Text cells that a spreadsheet would run as a formula are prefixed with an apostrophe.
std::string export_takeoff_csv(std::span<const TakeoffRow> rows, bool grouped);

// "물량산출_<YYYYMMDD>.csv" for a local calendar date.
std::string takeoff_csv_file_name(int year, int month, int day);

// One CSV field: a text cell starting with =, +, -, @, tab or CR gets a leading apostrophe; then
// quotes when it holds a quote, comma, CR or LF, inner quotes doubled.
std::string csv_text_field(std::string_view text);

// A whole CSV document of text cells (other exports: inspection items, RFIs): every cell through
// csv_text_field, CR LF between lines and none after the last. No byte-order mark: a string
// crossing to JavaScript loses it, so the file writer adds it.
std::string csv_document(const std::vector<std::vector<std::string>>& lines);

}  // namespace veridraft
