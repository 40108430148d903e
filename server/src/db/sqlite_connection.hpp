#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "db/connection.hpp"

struct sqlite3;

namespace veridraft::db {

// Names a unique constraint from the columns SQLite reports ("t.a, t.b"), so that errors carry
// the same constraint names as on PostgreSQL.
using ConstraintNamer = std::function<std::string(std::string_view table, std::string_view columns)>;

// Opens (creating) the SQLite file with WAL, synchronous=FULL (a commit is on disk before it is
// answered, so it survives power loss, not only a crash of the program), a busy timeout, foreign
// keys and case-sensitive LIKE. A statement running longer than `statement_timeout` (0: no limit)
// is stopped with DbError 57014. Throws DbError when the file cannot be opened.
std::unique_ptr<Connection> open_sqlite(const std::string& path, ConstraintNamer namer,
                                        std::chrono::milliseconds statement_timeout = {});

}  // namespace veridraft::db
