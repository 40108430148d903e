#pragma once

#include <set>
#include <string>

#include "api/caller.hpp"
#include "api/change_listener.hpp"
#include "db/database.hpp"
#include "schema/table.hpp"

namespace veridraft::realtime {

// The ids among a removal's rows that the caller could read: the table's select rule, judged on
// each row's last cells (change.removed_rows) rather than on the rows, which are gone. Rows
// without cells are left out. Throws db::DbError.
std::set<std::string> readable_removed_rows(db::Database& database, const schema::Table& table,
                                            const api::Caller& caller, const api::RowChange& change);

}  // namespace veridraft::realtime
