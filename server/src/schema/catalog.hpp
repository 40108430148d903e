#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veridraft::schema {

enum class ColumnType { text, uuid, integer, real, boolean, json, timestamp };

// Who fills a column on insert.
enum class Fill {
  client,       // taken from the request
  new_uuid,     // server: a fresh id unless the request gives a valid one
  now,          // server: the current time, on insert and on every update
  created_now,  // server: the current time on insert only
  caller,       // server: the caller's user id, never from the request
  server,       // server-maintained; ignored in requests
};

struct Column {
  std::string name;
  ColumnType type;
  Fill fill = Fill::client;
  bool required = false;  // NOT NULL without a default
};

struct UniqueKey {
  std::string name;
  std::vector<std::string> columns;
};

// Row-level access predicates, SQL over the table's own columns (qualified with the table name).
// ":uid" and ":email" stand for the caller's id and e-mail, bound as parameters. An empty
// predicate refuses the action to everyone but the operator key.
struct AccessRules {
  std::string select;
  std::string insert;  // checked against each new row
  std::string update;  // which existing rows may change (and what they may become)
  std::string remove;
};

// A column shown only where a predicate holds (otherwise null), e.g. invitation tokens.
struct ColumnMask {
  std::string column;
  std::string visible_when;
};

struct Table {
  std::string name;
  std::vector<Column> columns;
  std::vector<UniqueKey> unique_keys;
  AccessRules rules;
  std::vector<ColumnMask> masks;

  const Column* column(std::string_view name) const;
};

// The tables REST exposes. Immutable; thread-safe.
const std::vector<Table>& tables();
const Table* find_table(std::string_view name);
// The constraint name for a unique violation reported as "table.a, table.b".
std::string unique_constraint_name(std::string_view table, std::string_view reported_columns);

// Shared predicates: the caller is an active member of the project (with one of the roles).
std::string member_of(std::string_view project_column);
std::string member_with_role(std::string_view project_column, std::string_view roles_sql_list);

// Role lists of the capability table.
inline constexpr std::string_view kManageRoles = "'owner'";
inline constexpr std::string_view kUploadRoles = "'owner','editor'";
inline constexpr std::string_view kEditMarkupRoles = "'owner','editor','reviewer'";

}  // namespace veridraft::schema
