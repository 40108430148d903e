#pragma once

#include <string>
#include <vector>

#include "db/connection.hpp"
#include "db/value.hpp"
#include "schema/catalog.hpp"

namespace veridraft::rest {

// Writes result rows as JSON objects, each cell as its column type says (JSON columns are
// copied as stored, without re-parsing). types[i] is the type of result column i.
void append_row(std::string& out, const db::Result& result, std::size_t row,
                const std::vector<schema::ColumnType>& types);
std::string rows_to_json_array(const db::Result& result, const std::vector<schema::ColumnType>& types);
// A cell's JSON text for its type (null for SQL NULL).
void append_cell(std::string& out, const std::optional<std::string>& cell, schema::ColumnType type);
void append_json_string(std::string& out, std::string_view text);

// Every column of one stored row of the table (by id) as a JSON object, as REST would answer it;
// null when no row has the id. What procedures answer with the row they wrote. Throws db::DbError.
std::string stored_row_json(db::Connection& connection, const schema::Table& table, const std::string& id);

}  // namespace veridraft::rest
