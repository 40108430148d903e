/*
 * Finds which rows of a removal the caller was allowed to read, using the select rule of the
 * table. The rows no longer exist. Their last known cells are turned into a derived table of
 * literal SELECTs joined by UNION ALL, under the table's own name. The rule's SQL then filters
 * that derived table exactly as it would filter stored rows. The work is done in batches of up to
 * 500 rows, one read-only query per batch.
 */
#include "realtime/removed_rows.hpp"

#include "rest/sql_parts.hpp"

namespace veridraft::realtime {

namespace {

// Rows per statement: a few dozen parameters each, well under either database's limit.
constexpr std::size_t kRowsPerStatement = 500;

// Gives the cast target for each column type. Booleans become integer on SQLite, because SQLite
// has no boolean type. Text, uuid and timestamp fall through to "text" on both dialects.
std::string_view sql_type(schema::ColumnType type, db::Dialect dialect) {
  const bool pg = dialect == db::Dialect::postgres;
  switch (type) {
    case schema::ColumnType::boolean:
      return pg ? "boolean" : "integer";
    case schema::ColumnType::integer:
      return pg ? "bigint" : "integer";
    case schema::ColumnType::real:
      return pg ? "double precision" : "real";
    case schema::ColumnType::json:
      return pg ? "jsonb" : "text";
    case schema::ColumnType::text:
    case schema::ColumnType::uuid:
    case schema::ColumnType::timestamp:
      break;
  }
  return "text";
}

}  // namespace

std::set<std::string> readable_removed_rows(db::Database& database, const schema::Table& table,
                                            const api::Caller& caller, const api::RowChange& change) {
  // Only the ids listed in change.ids that also have an entry in removed_rows are checked. The
  // rows are kept as pointers, so the cells are not copied.
  std::set<std::string> readable;
  std::vector<const api::RowChange::Cells*> rows;
  for (const auto& id : change.ids) {
    const auto found = change.removed_rows.find(id);
    if (found != change.removed_rows.end()) rows.push_back(&found->second);
  }
  const auto dialect = database.dialect();
  // Batches run at start = 0, 500, 1000 and so on. With 1200 rows there are three queries, of 500,
  // 500 and 200 rows.
  for (std::size_t start = 0; start < rows.size(); start += kRowsPerStatement) {
    const std::size_t end = std::min(rows.size(), start + kRowsPerStatement);
    // The rows as a derived table under the table's own name, so the rule reads them as it would
    // read the stored rows.
    rest::SqlParams params;
    std::string values;
    for (std::size_t r = start; r < end; ++r) {
      std::string select;
      for (const auto& column : table.columns) {
        const auto cell = rows[r]->find(column.name);
        // A cell that is absent, and a cell present but empty, both become a typed NULL. Each cell
        // is bound as a parameter and never spliced into the SQL.
        const bool known = cell != rows[r]->end() && cell->second.has_value();
        select += (select.empty() ? "SELECT " : ", ") + std::string{"CAST("} +
                  params.add(known ? db::Param::of(*cell->second) : db::Param::null()) + " AS " +
                  std::string{sql_type(column.type, dialect)} + ") AS " + rest::quote_identifier(column.name);
      }
      values += (values.empty() ? "" : " UNION ALL ") + select;
    }
    // Each column is aliased to its own quoted name, so the rule's "<table>.<column>" references
    // resolve against the derived table.
    const std::string sql = "SELECT " + table.name + ".id FROM (" + values + ") AS " + table.name + " WHERE " +
                            rest::rule_sql(table.rules.select, caller, params);
    // The false argument is passed through to transaction for this read-only query. A DbError
    // escapes to the caller.
    const auto result =
        database.transaction([&](db::Connection& connection) { return connection.exec(sql, params.params()); }, false);
    for (const auto& row : result.rows) readable.insert(row[0].value_or(""));
  }
  return readable;
}

}  // namespace veridraft::realtime
