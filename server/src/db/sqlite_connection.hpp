#pragma once

#include <functional>
#include <memory>
#include <string>

#include "db/connection.hpp"

struct sqlite3;

namespace veridraft::db {

// Names a unique constraint from the columns SQLite reports ("t.a, t.b"), so that errors carry
// the same constraint names as on PostgreSQL.
using ConstraintNamer = std::function<std::string(std::string_view table, std::string_view columns)>;

// Opens (creating) the SQLite file with WAL, a busy timeout, foreign keys and case-sensitive
// LIKE. Throws DbError when the file cannot be opened.
std::unique_ptr<Connection> open_sqlite(const std::string& path, ConstraintNamer namer);

}  // namespace veridraft::db
