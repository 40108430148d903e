#pragma once

#include <string>
#include <vector>

#include "db/connection.hpp"

namespace veridraft::domain {

// Recomputes markup_count (live rows) and review_status_counts ({status: n} of live rows) of
// the sheets. Runs inside the caller's transaction; returns the new count of each sheet in order.
std::vector<std::int64_t> recount_sheets(db::Connection& connection, const std::vector<std::string>& sheet_ids);

// The sheets that the markup rows lie on (distinct, in first-seen order).
std::vector<std::string> sheets_of_markups(db::Connection& connection, const std::vector<std::string>& markup_ids);

}  // namespace veridraft::domain
