/*
 * Builds per-project summaries of current sheets in one query. The sheets table's own select rule,
 * rendered as SQL for the caller, decides which rows are seen. The rows are then folded project by
 * project in the order they arrive.
 */
#include "domain/projects/sheet_overview.hpp"

#include <boost/json.hpp>

#include <algorithm>
#include <map>

#include "rest/sql_parts.hpp"
#include "schema/catalog.hpp"

namespace veridraft::domain {
namespace json = boost::json;

namespace {

// Running totals for one project while rows are folded: the number of current sheets, distinct set
// names in first-seen order, and the first non-empty thumbnail.
struct Overview {
  std::int64_t count = 0;
  std::vector<std::string> sets;
  std::optional<std::string> cover;
};

json::value sheet_overview(rpc::Call& call) {
  call.require_signed_in();
  rest::SqlParams params;
  std::string where;
  if (!call.is_null("p_project_ids")) {
    const auto ids = call.list("p_project_ids");
    // An explicitly empty list answers an empty array without querying, whereas null means every
    // project.
    if (ids.empty()) return json::array{};
    std::string in;
    // Each id is bound as its own parameter and joined by commas into the IN list, so no id text
    // enters the SQL.
    for (const auto& id : ids) in += (in.empty() ? "" : ", ") + params.add(db::Param::of(id));
    where = "sheets.project_id IN (" + in + ") AND ";
  }
  const std::string current = params.add(db::Param::of(true));
  const std::string rule = rest::rule_sql(schema::find_table("sheets")->rules.select, call.caller, params);
  // Sheet order is the sheet list's (oldest first), so the cover is the one the list shows first.
  const auto result = call.connection.exec(
      "SELECT sheets.project_id, sheets.set_name, sheets.thumbnail_path FROM sheets WHERE " + where +
          "sheets.is_current = " + current + " AND " + rule + " ORDER BY sheets.created_at ASC, sheets.id ASC",
      params.params());
  std::map<std::string, Overview> by_project;
  // by_project is sorted by id, so order records projects as their first (oldest) sheet arrives.
  // The answer follows order.
  std::vector<std::string> order;
  for (const auto& row : result.rows) {
    const std::string project = row[0].value_or("");
    auto [entry, added] = by_project.try_emplace(project);
    if (added) order.push_back(project);
    auto& overview = entry->second;
    ++overview.count;
    const std::string set = row[1].value_or("");
    // A linear search keeps sets in sheet order without duplicates. A sheet with no set
    // contributes "".
    if (std::find(overview.sets.begin(), overview.sets.end(), set) == overview.sets.end()) overview.sets.push_back(set);
    if (!overview.cover && row[2] && !row[2]->empty()) overview.cover = row[2];
  }
  json::array answer;
  for (const auto& project : order) {
    const auto& overview = by_project.at(project);
    json::array sets;
    for (const auto& set : overview.sets) sets.push_back(json::value(set));
    answer.push_back(
        json::object{{"project_id", project},
                     {"sheet_count", overview.count},
                     {"sets", std::move(sets)},
                     {"cover_path", overview.cover ? json::value(*overview.cover) : json::value(nullptr)}});
  }
  return answer;
}

}  // namespace

void register_sheet_overview(rpc::Registry& registry) {
  registry.add({"project_sheet_overview", {{"p_project_ids", rpc::ArgType::uuid_list, true}}, sheet_overview});
}

}  // namespace veridraft::domain
