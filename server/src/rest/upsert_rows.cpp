/*
 * Reads back the stored rows that an upsert may touch so they can be compared after the write.
 * existing_rows finds the rows already stored by the conflict columns and keeps their
 * client-filled cells keyed by id; after the write, changed_columns rereads those ids and reports
 * which client columns differ. stored_cells reads every column of rows by id. Cells are compared
 * by position in client_columns order, so before and after must come from the same table.
 */
#include "rest/upsert_rows.hpp"

#include "rest/sql_parts.hpp"
#include "rest/values.hpp"

namespace veridraft::rest {
namespace json = boost::json;

namespace {

// Conditions per statement, well under either database's parameter limit.
constexpr std::size_t kRowsPerLookup = 500;

// Columns whose fill is client, in catalog order; the cell vectors of StoredCells follow this
// order.
std::vector<const schema::Column*> client_columns(const schema::Table& table) {
  std::vector<const schema::Column*> columns;
  for (const auto& column : table.columns) {
    if (column.fill == schema::Fill::client) columns.push_back(&column);
  }
  return columns;
}

std::string cells_sql(const std::vector<const schema::Column*>& columns) {
  std::string sql = "id";
  for (const auto* column : columns) sql += ", " + quote_identifier(column->name);
  return sql;
}

void collect(const db::Result& result, StoredCells& into) {
  for (const auto& row : result.rows) {
    // Column 0 is id, and a NULL id becomes the key ""; a later row with the same id replaces an
    // earlier one.
    into[row[0].value_or("")] = std::vector<std::optional<std::string>>(row.begin() + 1, row.end());
  }
}

}  // namespace

StoredCells existing_rows(db::Connection& connection, const schema::Table& table,
                          const std::vector<boost::json::object>& rows, const std::vector<std::string>& conflict) {
  const auto columns = client_columns(table);
  StoredCells found;
  std::string where;
  SqlParams params;
  const auto run = [&] {
    // Runs the batch collected so far, then resets params so the next batch's placeholders start
    // again at $1.
    if (!where.empty()) {
      collect(
          connection.exec("SELECT " + cells_sql(columns) + " FROM " + table.name + " WHERE " + where, params.params()),
          found);
    }
    where.clear();
    params = {};
  };
  std::size_t pending = 0;
  for (const auto& row : rows) {
    std::string match;
    bool complete = true;
    for (const auto& name : conflict) {
      const auto* value = row.if_contains(name);
      const auto* column = table.column(name);
      // A row missing a conflict value, holding null there, or naming an unknown column cannot
      // match a stored row and is skipped; an empty conflict list matches nothing.
      if (!value || value->is_null() || !column) {
        complete = false;
        break;
      }
      match += (match.empty() ? "" : " AND ") + quote_identifier(name) + " = " +
               params.add(param_from_json(*column, *value));
    }
    if (!complete || match.empty()) continue;
    where += (where.empty() ? "(" : " OR (") + match + ")";
    // Batches count rows, so one batch binds up to 500 times the number of conflict columns; with
    // two columns that is 1000 parameters.
    if (++pending == kRowsPerLookup) {
      run();
      pending = 0;
    }
  }
  run();
  return found;
}

std::map<std::string, json::object> changed_columns(db::Connection& connection, const schema::Table& table,
                                                    const StoredCells& before, const std::vector<std::string>& ids) {
  std::vector<std::string> updated;
  for (const auto& id : ids) {
    // Only ids found before the write were updated; the others were inserted and have no changes
    // to report.
    if (before.contains(id)) updated.push_back(id);
  }
  std::map<std::string, json::object> changes;
  if (updated.empty()) return changes;
  const auto columns = client_columns(table);
  SqlParams params;
  StoredCells after;
  collect(
      connection.exec("SELECT " + cells_sql(columns) + " FROM " + table.name + " WHERE " + id_list_sql(updated, params),
                      params.params()),
      after);
  for (const auto& [id, cells] : after) {
    const auto& old = before.at(id);
    json::object changed;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      // Equal cells, both NULL included, are not reported; changed ones are given as strings or
      // null, and an id with no differences gets an empty object.
      if (cells[c] == old[c]) continue;
      changed[columns[c]->name] = cells[c] ? json::value(*cells[c]) : json::value(nullptr);
    }
    changes.emplace(id, std::move(changed));
  }
  return changes;
}

RemovedRows stored_cells(db::Connection& connection, const schema::Table& table, const std::vector<std::string>& ids) {
  RemovedRows rows;
  // No ids means no query and an empty map.
  if (ids.empty()) return rows;
  std::string list;
  for (const auto& column : table.columns) list += (list.empty() ? "" : ", ") + quote_identifier(column.name);
  SqlParams params;
  const auto result =
      connection.exec("SELECT " + list + " FROM " + table.name + " WHERE " + id_list_sql(ids, params), params.params());
  for (const auto& row : result.rows) {
    std::map<std::string, std::optional<std::string>> cells;
    for (std::size_t c = 0; c < table.columns.size(); ++c) cells[table.columns[c].name] = row[c];
    // Each row is keyed by its id column's value.
    const std::string id = cells["id"].value_or("");
    rows.emplace(id, std::move(cells));
  }
  return rows;
}

}  // namespace veridraft::rest
