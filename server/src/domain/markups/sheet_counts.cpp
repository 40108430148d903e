/*
 * Keeps the per-sheet summary columns in step with the markups table. recount_sheets rewrites each
 * sheet's live total and per-status counts from one grouped query per sheet. sheets_of_markups
 * finds which sheets a set of markup rows lies on, so callers can pass them to recount_sheets.
 */
#include "domain/markups/sheet_counts.hpp"

#include <boost/json.hpp>

#include <algorithm>

#include "clock/iso_time.hpp"

namespace veridraft::domain {
using db::Param;

std::vector<std::int64_t> recount_sheets(db::Connection& connection, const std::vector<std::string>& sheet_ids) {
  std::vector<std::int64_t> counts;
  for (const auto& sheet : sheet_ids) {
    const auto grouped = connection.exec(
        "SELECT review_status, count(*) AS n FROM markups WHERE sheet_id = $1 AND deleted_at IS NULL "
        "GROUP BY review_status",
        {Param::of(sheet)});
    boost::json::object by_status;
    std::int64_t total = 0;
    // Example: 3 live rows with "none" and 2 with another status s give markup_count 5 and
    // review_status_counts {"s": 2}. "none" and NULL statuses count toward the total only.
    for (std::size_t r = 0; r < grouped.rows.size(); ++r) {
      const auto n = db::to_integer(grouped.rows[r][1]);
      total += n;
      const std::string status = grouped.rows[r][0].value_or("none");
      if (status != "none") by_status[status] = n;
    }
    connection.exec("UPDATE sheets SET markup_count = $2, review_status_counts = $3 WHERE id = $1",
                    {Param::of(sheet), Param::of(total), Param::of(boost::json::serialize(by_status))});
    counts.push_back(total);
  }
  return counts;
}

std::vector<std::string> sheets_of_markups(db::Connection& connection, const std::vector<std::string>& markup_ids) {
  std::vector<std::string> sheets;
  // An empty id list returns at once, avoiding an invalid empty IN ().
  if (markup_ids.empty()) return sheets;
  std::string sql = "SELECT DISTINCT sheet_id FROM markups WHERE id IN (";
  db::Params params;
  for (std::size_t i = 0; i < markup_ids.size(); ++i) {
    if (i) sql += ",";
    params.push_back(Param::of(markup_ids[i]));
    sql += "$" + std::to_string(params.size());
  }
  sql += ")";
  for (const auto& row : connection.exec(sql, params).rows) {
    // Rows with a NULL sheet_id are skipped, and the find check keeps the list unique in the order
    // the database returns it.
    if (row[0] && std::find(sheets.begin(), sheets.end(), *row[0]) == sheets.end()) sheets.push_back(*row[0]);
  }
  return sheets;
}

}  // namespace veridraft::domain
