#pragma once

#include <boost/json/object.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "schema/table.hpp"

namespace veridraft::rest {

// Row snapshots the write paths take in their transaction.
//
// An upsert that meets an existing row is an update of that row, and answers to the same rules:
// the table's update rule and update hook, judged on what the write really changes. These helpers
// tell the upsert's updated rows from its inserted ones.

// The client-written cells of rows as stored, by row id.
using StoredCells = std::map<std::string, std::vector<std::optional<std::string>>>;

// The rows that the upsert's conflict columns already name, with their client-written cells
// before the write. Rows that leave a conflict column out name no existing row.
StoredCells existing_rows(db::Connection& connection, const schema::Table& table,
                          const std::vector<boost::json::object>& rows, const std::vector<std::string>& conflict);

// For each of the ids found in `before`: the client-written columns whose stored value the write
// changed, as {column: new value}, the body an equivalent update would have sent.
std::map<std::string, boost::json::object> changed_columns(db::Connection& connection, const schema::Table& table,
                                                           const StoredCells& before,
                                                           const std::vector<std::string>& ids);

// Every cell of the rows (ids) as stored, by id: what a removal reports to realtime subscribers.
using RemovedRows = decltype(api::RowChange::removed_rows);
RemovedRows stored_cells(db::Connection& connection, const schema::Table& table, const std::vector<std::string>& ids);

}  // namespace veridraft::rest
