// The REST query string as an outsider writes it: parameters, filters (with or=/and= groups), the
// select list and the order, turned into SQL for a real table. Refusals (ApiError) are expected;
// anything else (a crash, a sanitizer report, another exception) is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "api/api_error.hpp"
#include "api/query_string.hpp"
#include "rest/filters.hpp"
#include "rest/sql_parts.hpp"
#include "schema/catalog.hpp"

using namespace veridraft;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text{reinterpret_cast<const char*>(data), size};
  const auto& tables = schema::tables();
  const auto& table = tables[size % tables.size()];
  try {
    const auto query = api::parse_query("/rest/v1/x?" + std::string{text});
    rest::FilterBudget budget{.max_depth = 8, .conditions_left = 200};
    std::vector<rest::Filter> filters;
    rest::SqlParams params;
    for (const auto& [key, value] : query) {
      try {
        if (key == "select") {
          rest::select_list_sql(table, rest::parse_select(table, value, 64), api::Caller{}, params);
        } else if (key == "order") {
          rest::order_sql(table, value);
        } else if (key == "or" || key == "and") {
          filters.push_back(rest::parse_group(value, key == "or", false, budget));
        } else {
          budget.spend();
          filters.push_back(rest::parse_condition(key, value));
        }
      } catch (const api::ApiError&) {
      }
    }
    rest::guarded_where_sql(table, filters, db::Dialect::postgres, "(1 = 1)", params);
  } catch (const api::ApiError&) {
  }
  return 0;
}
