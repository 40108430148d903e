/*
 * Formats numbers as fixed-decimal text, optionally with comma thousands grouping, and renders
 * optional quantities and won amounts with a dash for missing or non-finite values; format_fixed
 * is the base the others build on.
 */
#include "veridraft/number_format.hpp"

#include <cmath>
#include <cstdio>
#include <vector>

namespace veridraft {

std::string format_fixed(double value, int decimals) {
  char small[64];
  // snprintf returns the length it needed, so a size of 64 or more means the stack buffer
  // truncated the text, and a second pass is made into an exact-size heap buffer.
  const int size = std::snprintf(small, sizeof small, "%.*f", decimals, value);
  if (size < 0) return {};
  if (static_cast<std::size_t>(size) < sizeof small) return std::string(small, static_cast<std::size_t>(size));
  // Huge magnitudes print every integer digit.
  std::vector<char> large(static_cast<std::size_t>(size) + 1);
  std::snprintf(large.data(), large.size(), "%.*f", decimals, value);
  return std::string(large.data(), static_cast<std::size_t>(size));
}

std::string format_grouped(double value, int decimals) {
  const std::string plain = format_fixed(value, decimals);
  // Infinity or NaN text has no digits to group, so it is returned unchanged.
  if (!std::isfinite(value)) return plain;
  const std::size_t sign = plain[0] == '-' ? 1 : 0;
  const std::size_t point = plain.find('.');
  const std::size_t int_end = point == std::string::npos ? plain.size() : point;
  std::string out = plain.substr(0, sign);
  for (std::size_t i = sign; i < int_end; ++i) {
    // A comma goes before each digit whose count of remaining integer digits is a multiple of
    // three, but never before the first digit. For example, 1234567.50 becomes 1,234,567.50.
    if (i > sign && (int_end - i) % 3 == 0) out += ',';
    out += plain[i];
  }
  out += plain.substr(int_end);
  return out;
}

double round_to_integer(double value) { return std::round(value); }

std::string format_quantity(std::optional<double> value, bool is_count) {
  if (!value || !std::isfinite(*value)) return "—";
  if (is_count) return format_fixed(*value, 0);
  return format_grouped(*value, 2);
}

std::string format_money(std::optional<double> value) {
  if (!value || !std::isfinite(*value)) return "—";
  // The amount is rounded to a whole won before grouping and has no decimals.
  return "₩" + format_grouped(round_to_integer(*value), 0);
}

}  // namespace veridraft
