#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veridraft::rest {

// One node of a row filter from the query string: a condition "column=[not.]op.value" or a
// group from or=(…) / and=(…), possibly nested and negated.
struct Filter {
  enum class Kind { condition, all, any };
  Kind kind = Kind::condition;
  bool negated = false;
  std::string column;
  std::string op;                   // eq neq gt gte lt lte like ilike is in cs
  std::string value;                // the operand (unquoted)
  std::vector<std::string> values;  // the list of in.(…)
  std::vector<Filter> children;     // for all/any
};

// What one request's filters may cost: groups nested at most `max_depth` deep, and at most
// `conditions_left` conditions in all (counted down as they are parsed). Without it a nested or=
// costs time and memory quadratic in its length.
struct FilterBudget {
  unsigned max_depth = 8;
  unsigned conditions_left = 200;
  // Counts one condition; throws ApiError 400 (PGRST100) when none is left.
  void spend();
};

// Parses "[not.]op.value" for a column. Throws ApiError 400 (PGRST100) for unknown operators
// and malformed lists. Pure.
Filter parse_condition(std::string column, std::string_view text);
// Parses the value of or=/and= ("(a.eq.1,b.in.(2,3),and(c.is.null,d.neq.x))"), spending the budget;
// throws ApiError 400 (PGRST100) past its depth or conditions before doing the work. Pure.
Filter parse_group(std::string_view text, bool any, bool negated, FilterBudget& budget, unsigned depth = 1);
// Splits a comma list at depth 0, honouring double quotes (with \" escapes) and parentheses;
// items are unquoted. Throws ApiError on unbalanced quotes or parentheses.
std::vector<std::string> split_list(std::string_view text);

}  // namespace veridraft::rest
