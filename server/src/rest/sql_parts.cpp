/*
 * Turns parsed REST request parts into SQL fragments: filter trees, access predicates, select
 * lists and ORDER BY terms. Every client value enters as a bound parameter through SqlParams,
 * whose placeholders are numbered in the order add is called, so all fragments of one statement
 * must share one SqlParams and the statement must run with its params(). Column names reach the
 * SQL only after a catalog lookup, and the one identifier the client chooses, a select alias, is
 * limited to letters, digits and underscores. guarded_where_sql puts costly filters behind the
 * access rule.
 */
#include "rest/sql_parts.hpp"

#include <boost/json.hpp>

#include <algorithm>
#include <cctype>

#include "api/api_error.hpp"
#include "rest/values.hpp"

namespace veridraft::rest {
using schema::ColumnType;

namespace {

[[noreturn]] void unknown_column(const schema::Table& table, std::string_view column) {
  throw api::ApiError(http::Status::bad_request, "42703",
                      "column " + table.name + "." + std::string{column} + " does not exist");
}

// Looks the name up in the catalog and throws 400 42703 when the table has no such column, so
// callers only ever hold catalog columns.
const schema::Column& checked_column(const schema::Table& table, std::string_view name) {
  const auto* column = table.column(name);
  if (!column) unknown_column(table, name);
  return *column;
}

// Column types that like and ilike accept.
bool texty(ColumnType type) {
  return type == ColumnType::text || type == ColumnType::uuid || type == ColumnType::timestamp;
}

// Turns the REST wildcard * into SQL's %, e.g. "ab*" becomes "ab%"; every other character is left
// as it is.
std::string like_pattern(std::string_view value) {
  std::string pattern{value};
  for (auto& c : pattern) {
    if (c == '*') c = '%';
  }
  return pattern;
}

std::string condition_sql(const schema::Table& table, const Filter& filter, db::Dialect dialect, SqlParams& params) {
  const auto& column = checked_column(table, filter.column);
  const std::string target = table.name + "." + quote_identifier(column.name);
  std::string sql;
  const auto& op = filter.op;
  // is. accepts only four words; unknown is written the same way as null.
  if (op == "is") {
    if (filter.value == "null") {
      sql = target + " IS NULL";
    } else if (filter.value == "true" || filter.value == "false") {
      // IS TRUE and IS FALSE are refused with 400 42804 on any non-boolean column.
      if (column.type != ColumnType::boolean) {
        throw api::ApiError(http::Status::bad_request, "42804", "argument of IS " + filter.value + " must be boolean");
      }
      sql = target + " IS " + (filter.value == "true" ? "TRUE" : "FALSE");
    } else if (filter.value == "unknown") {
      sql = target + " IS NULL";
    } else {
      throw api::ApiError(http::Status::bad_request, "PGRST100", "failed to parse filter (is." + filter.value + ")",
                          "expected null, true, false or unknown");
    }
  } else if (op == "in") {
    // An empty in list matches no row; negated, NOT (1 = 0) matches every row.
    if (filter.values.empty()) {
      sql = "1 = 0";
    } else {
      sql = target + " IN (";
      for (std::size_t i = 0; i < filter.values.size(); ++i) {
        if (i) sql += ", ";
        sql += params.add(param_from_text(column, filter.values[i]));
      }
      sql += ")";
    }
  } else if (op == "like" || op == "ilike") {
    if (!texty(column.type)) {
      throw api::ApiError(http::Status::not_found, "42883", "operator does not exist: " + column.name + " ~~ text");
    }
    const std::string placeholder = params.add(db::Param::of(like_pattern(filter.value)));
    if (op == "like") {
      sql = target + " LIKE " + placeholder;
    } else if (dialect == db::Dialect::postgres) {
      sql = target + " ILIKE " + placeholder;
    } else {
      sql = "lower(" + target + ") LIKE lower(" + placeholder + ")";
    }
  } else if (op == "cs") {
    if (column.type != ColumnType::json) {
      throw api::ApiError(http::Status::not_found, "42883", "operator does not exist: " + column.name + " @> unknown");
    }
    std::string operand = filter.value;
    // "{a,b}" (an array literal, not JSON) means a JSON array of those texts.
    boost::system::error_code not_json;
    boost::json::parse(operand, not_json);
    // Only text that fails to parse as JSON and is wrapped in braces is rewritten, e.g. {a,b}
    // becomes ["a","b"], with quotes and backslashes inside items escaped. Valid JSON such as
    // {"k":1} is passed on unchanged.
    if (not_json && operand.size() >= 2 && operand.front() == '{' && operand.back() == '}') {
      std::string array = "[";
      const auto items = split_list(std::string_view{operand}.substr(1, operand.size() - 2));
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) array += ',';
        array += '"';
        for (char c : items[i]) {
          if (c == '"' || c == '\\') array += '\\';
          array += c;
        }
        array += '"';
      }
      operand = array + "]";
    }
    const std::string placeholder = params.add(param_from_text(column, operand));
    // The other dialect has no @> operator, so containment goes through vd_json_contains, whose
    // answer must be 1 for a match.
    sql = dialect == db::Dialect::postgres ? target + " @> CAST(" + placeholder + " AS jsonb)"
                                           : "vd_json_contains(" + target + ", " + placeholder + ") = 1";
  } else {
    static const std::pair<const char*, const char*> comparisons[] = {{"eq", "="},   {"neq", "<>"}, {"gt", ">"},
                                                                      {"gte", ">="}, {"lt", "<"},   {"lte", "<="}};
    const char* symbol = "=";
    // Maps eq, neq, gt, gte, lt and lte to their SQL operators.
    for (const auto& [name, sign] : comparisons) {
      if (op == name) symbol = sign;
    }
    if (column.type == ColumnType::json) {
      // Compare JSON as JSON on both databases.
      const std::string placeholder = params.add(param_from_text(column, filter.value));
      sql = dialect == db::Dialect::postgres ? target + " " + symbol + " CAST(" + placeholder + " AS jsonb)"
                                             : "json(" + target + ") " + symbol + " json(" + placeholder + ")";
    } else {
      // param_from_text converts the text for the column's type before it is bound.
      sql = target + " " + symbol + " " + params.add(param_from_text(column, filter.value));
    }
  }
  // Negation wraps the whole condition, e.g. not.eq gives NOT (t."a" = $1).
  return filter.negated ? "NOT (" + sql + ")" : sql;
}

// Renders one filter tree node: a condition directly, a group as its children joined by OR for an
// any-group and AND otherwise, recursively and with params added in child order. An empty group
// matches every row and a negated empty group none.
std::string node_sql(const schema::Table& table, const Filter& filter, db::Dialect dialect, SqlParams& params) {
  if (filter.kind == Filter::Kind::condition) return condition_sql(table, filter, dialect, params);
  if (filter.children.empty()) return filter.negated ? "1 = 0" : "1 = 1";
  std::string sql = "(";
  for (std::size_t i = 0; i < filter.children.size(); ++i) {
    if (i) sql += filter.kind == Filter::Kind::any ? " OR " : " AND ";
    sql += node_sql(table, filter.children[i], dialect, params);
  }
  sql += ")";
  return filter.negated ? "NOT " + sql : sql;
}

}  // namespace

// Each id gets its own placeholder: ids a and b give id IN ($1,$2) when params started empty.
std::string id_list_sql(const std::vector<std::string>& ids, SqlParams& params) {
  if (ids.empty()) return "1 = 0";
  std::string sql = "id IN (";
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i) sql += ",";
    sql += params.add(db::Param::of(ids[i]));
  }
  return sql + ")";
}

std::string quote_identifier(std::string_view identifier) { return "\"" + std::string{identifier} + "\""; }

// Replaces :uid and :email in the catalog predicate with the caller's bound values; each is bound
// at most once and its placeholder reused, e.g. ":uid = owner OR :uid = editor" gives (CAST($1 AS
// text) = owner OR CAST($1 AS text) = editor). A caller who is not signed in is bound NULL, so an
// = comparison against it does not hold.
std::string rule_sql(std::string_view predicate, const api::Caller& caller, SqlParams& params) {
  if (caller.role == api::Role::service) return "1 = 1";
  if (predicate.empty()) return "1 = 0";
  std::string sql;
  std::string uid, email;
  for (std::size_t i = 0; i < predicate.size();) {
    if (predicate.substr(i).starts_with(":uid")) {
      if (uid.empty()) {
        uid =
            "CAST(" + params.add(caller.signed_in() ? db::Param::of(caller.user_id) : db::Param::null()) + " AS text)";
      }
      sql += uid;
      i += 4;
    } else if (predicate.substr(i).starts_with(":email")) {
      if (email.empty()) {
        email =
            "CAST(" + params.add(caller.signed_in() ? db::Param::of(caller.email) : db::Param::null()) + " AS text)";
      }
      sql += email;
      i += 6;
    } else {
      // Any other character of the predicate is copied as it is.
      sql += predicate[i++];
    }
  }
  return "(" + sql + ")";
}

// Top-level filters are ANDed, each node rendered in the order given.
std::string filter_sql(const schema::Table& table, const std::vector<Filter>& filters, db::Dialect dialect,
                       SqlParams& params) {
  std::string sql;
  for (const auto& filter : filters) {
    if (!sql.empty()) sql += " AND ";
    sql += node_sql(table, filter, dialect, params);
  }
  return sql;
}

// A filter whose cost or outcome depends on each row's content beyond a plain comparison.
static bool guarded_filter(const Filter& filter) {
  // Every group counts as guarded, since what it holds is not bounded.
  if (filter.kind != Filter::Kind::condition) return true;
  return filter.op == "cs" || filter.op == "like" || filter.op == "ilike";
}

std::string guarded_where_sql(const schema::Table& table, const std::vector<Filter>& filters, db::Dialect dialect,
                              const std::string& rule, SqlParams& params) {
  std::vector<Filter> plain, guarded;
  // Splits the filters in two, keeping their relative order on each side.
  for (const auto& filter : filters) (guarded_filter(filter) ? guarded : plain).push_back(filter);
  std::string sql = filter_sql(table, plain, dialect, params);
  const auto both = [&](const std::string& a, const std::string& b) {
    return a.empty() ? b : b.empty() ? a : a + " AND " + b;
  };
  // Without costly filters the rule and plain filters are simply ANDed; either may be empty, and
  // both empty gives an empty string.
  if (guarded.empty()) return both(rule, sql);
  // Costly filters are bound after the plain ones, so their placeholders number higher. Example:
  // rule "(owner = $1)" with eq on id and like on name gives t."id" = $2 AND CASE WHEN (owner =
  // $1) THEN (t."name" LIKE $3) ELSE 1 = 0 END.
  const std::string costly = filter_sql(table, guarded, dialect, params);
  // CASE evaluates its branch only when its condition holds, on both databases.
  return both(sql, rule.empty() ? "(" + costly + ")" : "CASE WHEN " + rule + " THEN (" + costly + ") ELSE 1 = 0 END");
}

// A column already chosen under the same output name is ignored, and under a different one
// refused: "*,id" keeps one id, "*,key:id" throws. Empty text selects every column in catalog
// order.
std::vector<SelectItem> parse_select(const schema::Table& table, std::string_view text, unsigned max_items) {
  std::vector<SelectItem> items;
  const auto add = [&](SelectItem item) {
    for (const auto& chosen : items) {
      if (chosen.column != item.column) continue;
      if (chosen.output == item.output) return;  // "*,id" names id twice: once is meant
      throw api::ApiError(http::Status::bad_request, "PGRST100",
                          "The column " + item.column->name + " is selected more than once");
    }
    items.push_back(std::move(item));
  };
  const auto add_all = [&] {
    for (const auto& column : table.columns) add({column.name, &column});
  };
  if (text.empty()) {
    add_all();
    return items;
  }
  // "*" stands for the table's columns; what the request names one by one is capped.
  const auto listed = split_list(text);
  // The cap counts listed entries before * is expanded, so "*" counts as one item.
  if (max_items && listed.size() > max_items) {
    throw api::ApiError(http::Status::bad_request, "PGRST100",
                        "A select may name at most " + std::to_string(max_items) + " columns");
  }
  for (auto item : listed) {
    // Trimming an all-blank entry leaves it empty, and the alias check then refuses it.
    item.erase(0, item.find_first_not_of(" \n\t"));
    item.erase(item.find_last_not_of(" \n\t") + 1);
    if (item == "*") {
      add_all();
      continue;
    }
    if (item.find('(') != std::string::npos) {
      throw api::ApiError(http::Status::bad_request, "PGRST200",
                          "Could not find a relationship between '" + table.name + "' and '" +
                              item.substr(0, item.find('(')) + "' in the schema cache");
    }
    std::string output = item, source = item;
    // "alias:col" splits at the first colon; text holding "::" is not split, keeps its colons and
    // fails the alias check.
    if (const auto colon = item.find(':'); colon != std::string::npos && item.find("::") == std::string::npos) {
      output = item.substr(0, colon);
      source = item.substr(colon + 1);
    }
    // The alias is the only client text that becomes an identifier: letters, digits, _ only.
    const bool plain_alias = !output.empty() && std::all_of(output.begin(), output.end(), [](unsigned char c) {
      return std::isalnum(c) || c == '_';
    });
    if (!plain_alias) {
      throw api::ApiError(http::Status::bad_request, "PGRST100", "failed to parse select parameter (" + item + ")");
    }
    // source goes through checked_column, so an unknown name throws 42703.
    add({output, &checked_column(table, source)});
  }
  return items;
}

// Emits one expression per item, aliased by its output name.
std::string select_list_sql(const schema::Table& table, const std::vector<SelectItem>& items, const api::Caller& caller,
                            SqlParams& params) {
  std::string sql;
  for (const auto& item : items) {
    if (!sql.empty()) sql += ", ";
    const std::string source = table.name + "." + quote_identifier(item.column->name);
    const schema::ColumnMask* mask = nullptr;
    for (const auto& candidate : table.masks) {
      // When several masks name the column, the last one applies.
      if (candidate.column == item.column->name) mask = &candidate;
    }
    if (mask && caller.role != api::Role::service) {
      // A CASE without ELSE gives NULL when the mask's rule fails, so hidden cells come back as
      // null; the service role skips masks.
      sql += "CASE WHEN " + rule_sql(mask->visible_when, caller, params) + " THEN " + source + " END";
    } else {
      sql += source;
    }
    sql += " AS " + quote_identifier(item.output);
  }
  return sql;
}

// Types in item order, matching the select list column for column, as append_row needs.
std::vector<ColumnType> select_types(const std::vector<SelectItem>& items) {
  std::vector<ColumnType> types;
  types.reserve(items.size());
  for (const auto& item : items) types.push_back(item.column->type);
  return types;
}

// Each comma-separated term is a column followed by dot-separated modifiers; a later asc/desc or
// nulls modifier overrides an earlier one.
std::string order_sql(const schema::Table& table, std::string_view text) {
  std::string sql;
  for (const auto& term : split_list(text)) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
      const auto dot = term.find('.', start);
      // With no dot left, npos - start as the length takes the rest of the term.
      parts.push_back(term.substr(start, dot - start));
      if (dot == std::string::npos) break;
      start = dot + 1;
    }
    const auto& column = checked_column(table, parts[0]);
    bool descending = false;
    std::optional<bool> nulls_first;
    for (std::size_t i = 1; i < parts.size(); ++i) {
      if (parts[i] == "asc") {
        descending = false;
      } else if (parts[i] == "desc") {
        descending = true;
      } else if (parts[i] == "nullsfirst") {
        nulls_first = true;
      } else if (parts[i] == "nullslast") {
        nulls_first = false;
      } else {
        throw api::ApiError(http::Status::bad_request, "PGRST100", "failed to parse order (" + term + ")");
      }
    }
    // PostgreSQL's default: NULLs sort as the largest value.
    const bool first = nulls_first.value_or(descending);
    if (!sql.empty()) sql += ", ";
    sql += table.name + "." + quote_identifier(column.name) + (descending ? " DESC" : " ASC") +
           (first ? " NULLS FIRST" : " NULLS LAST");
  }
  return sql;
}

}  // namespace veridraft::rest
