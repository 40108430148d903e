#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "api/caller.hpp"
#include "db/connection.hpp"
#include "rest/filters.hpp"
#include "schema/catalog.hpp"

namespace veridraft::rest {

// Collects bound parameters and hands out their placeholders.
class SqlParams {
 public:
  std::string add(db::Param param) {
    params_.push_back(std::move(param));
    return "$" + std::to_string(params_.size());
  }
  const db::Params& params() const { return params_; }

 private:
  db::Params params_;
};

// "id IN ($n, …)" for the ids, bound to params; a condition no row meets when there are none.
std::string id_list_sql(const std::vector<std::string>& ids, SqlParams& params);

// Quotes an identifier that the catalog already vouched for.
std::string quote_identifier(std::string_view identifier);

// An access predicate with the caller bound: the operator key passes everything, an empty
// predicate refuses everything.
std::string rule_sql(std::string_view predicate, const api::Caller& caller, SqlParams& params);

// WHERE fragment for the filters (columns checked against the table; unknown ones throw
// ApiError 400 42703). Empty string when there are no filters.
std::string filter_sql(const schema::Table& table, const std::vector<Filter>& filters, db::Dialect dialect,
                       SqlParams& params);

// WHERE for the rows a caller may see (the access predicate `rule`) that match the filters, such that
// the filters run only on rows the rule admits: a costly or row-dependent filter (cs., like, a group)
// never runs on rows the caller may not see. Plain comparisons stay outside, where indexes serve
// them. `rule` is SQL already bound (rule_sql), or empty for none.
std::string guarded_where_sql(const schema::Table& table, const std::vector<Filter>& filters, db::Dialect dialect,
                              const std::string& rule, SqlParams& params);

struct SelectItem {
  std::string output;            // name in the answer
  const schema::Column* column;  // source column
};
// Parses select= ("*", "a,b", "alias:col"); embedded resources are refused (PGRST200). Each column
// may be named once (no alias can repeat a large column into a larger answer), and at most
// `max_items` items may be listed ("*" counting as one; 0: no cap): PGRST100 otherwise.
std::vector<SelectItem> parse_select(const schema::Table& table, std::string_view text, unsigned max_items = 0);
// The select list SQL, with column masks applied for the caller.
std::string select_list_sql(const schema::Table& table, const std::vector<SelectItem>& items, const api::Caller& caller,
                            SqlParams& params);
std::vector<schema::ColumnType> select_types(const std::vector<SelectItem>& items);

// ORDER BY fragment from order= ("a.desc.nullslast,b"); NULL placement made explicit so both
// databases agree. Empty when text is empty.
std::string order_sql(const schema::Table& table, std::string_view text);

}  // namespace veridraft::rest
