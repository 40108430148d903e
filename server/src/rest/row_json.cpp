/*
 * Renders database result rows as JSON text for REST answers. rows_to_json_array wraps append_row
 * for each row, append_row pairs each result column name with append_cell, and append_cell picks
 * the JSON form from the column type, falling back to append_json_string. stored_row_json rereads
 * one row by id with every catalog column in catalog order, so its type list lines up with the
 * result columns.
 */
#include "rest/row_json.hpp"

#include <cstdio>

#include "rest/sql_parts.hpp"

namespace veridraft::rest {
using schema::ColumnType;

// Escapes quote, backslash and control characters; bytes from 0x80 up are copied unchanged, so
// UTF-8 text passes through as it is.
void append_json_string(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
          out += escape;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void append_cell(std::string& out, const std::optional<std::string>& cell, ColumnType type) {
  if (!cell) {
    out += "null";
    return;
  }
  switch (type) {
    case ColumnType::integer:
    case ColumnType::real:
      // Numbers are written as the database text; an empty cell would not be valid JSON, so it
      // becomes null.
      out += cell->empty() ? "null" : *cell;
      break;
    case ColumnType::boolean:
      out += db::is_true(cell) ? "true" : "false";
      break;
    case ColumnType::json:
      out += cell->empty() ? "null" : *cell;
      break;
    default:
      append_json_string(out, *cell);
  }
}

// types[c] describes result column c, so types needs an entry for every cell of the row.
void append_row(std::string& out, const db::Result& result, std::size_t row, const std::vector<ColumnType>& types) {
  out += '{';
  const auto& cells = result.rows[row];
  for (std::size_t c = 0; c < cells.size(); ++c) {
    if (c) out += ',';
    append_json_string(out, result.columns[c]);
    out += ':';
    append_cell(out, cells[c], types[c]);
  }
  out += '}';
}

std::string rows_to_json_array(const db::Result& result, const std::vector<ColumnType>& types) {
  std::string out;
  out.reserve(64 + result.rows.size() * 256);
  out += '[';
  for (std::size_t r = 0; r < result.rows.size(); ++r) {
    if (r) out += ',';
    append_row(out, result, r, types);
  }
  out += ']';
  return out;
}

std::string stored_row_json(db::Connection& connection, const schema::Table& table, const std::string& id) {
  std::string columns;
  std::vector<ColumnType> types;
  for (const auto& column : table.columns) {
    columns += (columns.empty() ? "" : ", ") + quote_identifier(column.name);
    types.push_back(column.type);
  }
  const auto result =
      connection.exec("SELECT " + columns + " FROM " + table.name + " WHERE id = $1", {db::Param::of(id)});
  // Only the first row is written; no row gives the JSON literal null.
  if (result.empty()) return "null";
  std::string out;
  append_row(out, result, 0, types);
  return out;
}

}  // namespace veridraft::rest
