/*
 * Out-of-line parts of Param and Result, and lenient readers for text cells.
 */
#include "db/value.hpp"

#include <charconv>
#include <cstdio>

namespace veridraft::db {

Param Param::real(double value) {
  char buffer[64];
  // %.17g keeps enough digits for the double to read back exactly; 0.1 becomes
  // "0.10000000000000001".
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return {Kind::real, buffer};
}

std::size_t Result::column(std::string_view name) const {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i] == name) return i;
  }
  throw std::out_of_range("no column " + std::string{name});
}

bool is_true(const std::optional<std::string>& cell) {
  return cell && (*cell == "1" || *cell == "t" || *cell == "true");
}

std::int64_t to_integer(const std::optional<std::string>& cell, std::int64_t fallback) {
  if (!cell) return fallback;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(cell->data(), cell->data() + cell->size(), value);
  // Leading digits suffice: "12abc" gives 12, while an empty cell or "abc" gives fallback.
  return error == std::errc{} ? value : fallback;
}

}  // namespace veridraft::db
