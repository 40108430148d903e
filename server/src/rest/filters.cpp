/*
 * Parses filter expressions: a single condition such as "eq.5" or "not.in.(1,2)", and nested
 * or(...)/and(...) groups. Lists are split at top-level commas, with parentheses and double-quoted
 * items respected; quotes and backslash escapes are removed only afterwards. Every malformed input
 * throws a 400 ApiError with code PGRST100. A FilterBudget shared across one request limits how
 * many leaf conditions there may be and how deep the groups may nest.
 */
#include "rest/filters.hpp"

#include <array>

#include "api/api_error.hpp"

namespace veridraft::rest {
namespace {

[[noreturn]] void parse_error(std::string_view what) {
  throw api::ApiError(http::Status::bad_request, "PGRST100", "failed to parse filter (" + std::string{what} + ")",
                      "unexpected input");
}

// Only these 11 operators are accepted. Any other operator name is a parse error.
constexpr std::array<std::string_view, 11> kOperators = {"eq",   "neq",   "gt", "gte", "lt", "lte",
                                                         "like", "ilike", "is", "in",  "cs"};

bool known_operator(std::string_view op) {
  for (const auto known : kOperators) {
    if (known == op) return true;
  }
  return false;
}

// Removes surrounding double quotes and \-escapes from one item.
std::string unquote(std::string_view item) {
  // A backslash escapes the next character unless that character is the closing quote. For
  // example, "a\,b" in quotes becomes a,b. An item without surrounding quotes is returned exactly
  // as it is.
  if (item.size() >= 2 && item.front() == '"' && item.back() == '"') {
    std::string out;
    for (std::size_t i = 1; i + 1 < item.size(); ++i) {
      if (item[i] == '\\' && i + 2 < item.size()) ++i;
      out += item[i];
    }
    return out;
  }
  return std::string{item};
}

// Items keep their quotes, escapes and parentheses, so nested groups can be split again later. For
// example, a,(b,c),"d,e" gives a, (b,c) and "d,e". A closing parenthesis without a match, an
// unclosed parenthesis or an unclosed quote throws.
std::vector<std::string> split_raw(std::string_view text) {
  std::vector<std::string> items;
  std::string current;
  int depth = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      current += c;
      if (c == '\\' && i + 1 < text.size()) {
        current += text[++i];
      } else if (c == '"') {
        quoted = false;
      }
      continue;
    }
    if (c == '"') {
      quoted = true;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth < 0) parse_error(text);
    } else if (c == ',' && depth == 0) {
      items.push_back(std::move(current));
      current.clear();
      continue;
    }
    current += c;
  }
  // Text with no top-level comma still gives one item, even when it is empty.
  if (quoted || depth != 0) parse_error(text);
  items.push_back(std::move(current));
  return items;
}

std::string_view strip_parentheses(std::string_view text) {
  // The operand must start with ( and end with ); only that outer pair is removed.
  if (text.size() < 2 || text.front() != '(' || text.back() != ')') parse_error(text);
  return text.substr(1, text.size() - 2);
}

}  // namespace

std::vector<std::string> split_list(std::string_view text) {
  std::vector<std::string> items;
  // Empty text gives no items at all, where split_raw would give one empty item. So "in.()" means
  // an empty list.
  if (text.empty()) return items;
  for (auto& raw : split_raw(text)) items.push_back(unquote(raw));
  return items;
}

Filter parse_condition(std::string column, std::string_view text) {
  Filter filter;
  filter.column = std::move(column);
  if (text.starts_with("not.")) {
    filter.negated = true;
    text.remove_prefix(4);
  }
  // Only the first dot separates the operator from the operand. For example, "eq.1.5" gives the
  // value "1.5".
  const auto dot = text.find('.');
  if (dot == std::string_view::npos) parse_error(text);
  filter.op = std::string{text.substr(0, dot)};
  if (!known_operator(filter.op)) parse_error(text);
  const std::string_view operand = text.substr(dot + 1);
  // Only in takes a parenthesised list. Every other operator takes its operand as one value,
  // unquoted.
  if (filter.op == "in") {
    filter.values = split_list(strip_parentheses(operand));
  } else {
    filter.value = unquote(operand);
  }
  return filter;
}

// Each leaf condition spends one unit of the budget. Groups do not; they are limited by depth
// instead.
void FilterBudget::spend() {
  if (conditions_left == 0) {
    throw api::ApiError(http::Status::bad_request, "PGRST100", "The request has too many filter conditions",
                        "Split it into several requests");
  }
  --conditions_left;
}

// text is the parenthesised body, for example "(a.eq.1,and(b.gt.2,c.lt.3))". depth is checked
// before any of the body is split.
Filter parse_group(std::string_view text, bool any, bool negated, FilterBudget& budget, unsigned depth) {
  if (depth > budget.max_depth) {
    throw api::ApiError(
        http::Status::bad_request, "PGRST100",
        "Filter groups (or/and) are nested more than " + std::to_string(budget.max_depth) + " levels deep");
  }
  Filter group;
  group.kind = any ? Filter::Kind::any : Filter::Kind::all;
  group.negated = negated;
  for (const auto& raw : split_raw(strip_parentheses(text))) {
    std::string_view item = raw;
    bool item_negated = false;
    if (item.starts_with("not.")) {
      item_negated = true;
      item.remove_prefix(4);
    }
    if (item.starts_with("or(") || item.starts_with("and(")) {
      const bool item_any = item.starts_with("or(");
      // substr(2) for "or(" and substr(3) for "and(" keep the opening parenthesis, which is what
      // the recursive call expects.
      group.children.push_back(parse_group(item.substr(item_any ? 2 : 3), item_any, item_negated, budget, depth + 1));
      continue;
    }
    // The budget is spent before the item is parsed, so a malformed condition still uses up its
    // unit.
    budget.spend();
    const auto dot = item.find('.');
    // dot == 0 would give an empty column name, so it is rejected.
    if (dot == std::string_view::npos || dot == 0) parse_error(raw);
    auto condition = parse_condition(std::string{item.substr(0, dot)}, item.substr(dot + 1));
    // An outer not. and the condition's own not. cancel each other out. For example,
    // "not.a.not.eq.1" ends with negated false.
    if (item_negated) condition.negated = !condition.negated;
    group.children.push_back(std::move(condition));
  }
  return group;
}

}  // namespace veridraft::rest
