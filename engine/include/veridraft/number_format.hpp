#pragma once

// Number texts shared by measurement labels, take-off views and exports. Safe from any thread.

#include <optional>
#include <string>

namespace veridraft {

// Fixed-point text of a double with `decimals` digits, the same digits as printf("%.*f"): the
// binary value is converted, not a decimal rounding of what was typed. Non-finite values print as
// printf prints them.
std::string format_fixed(double value, int decimals);

// format_fixed with the integer digits grouped by thousands with commas (Korean grouping).
std::string format_grouped(double value, int decimals);

// Rounds half away from zero to an integer value (money and CSV integers).
double round_to_integer(double value);

// A quantity as the take-off views show it: "—" when absent, the integer for counts, otherwise
// grouped with exactly 2 decimals.
std::string format_quantity(std::optional<double> value, bool is_count);

// Money as the take-off views show it: "₩" and the rounded, grouped integer; "—" when absent.
std::string format_money(std::optional<double> value);

}  // namespace veridraft
