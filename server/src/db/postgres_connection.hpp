#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "db/connection.hpp"

namespace veridraft::db {

// Connects to PostgreSQL with a libpq connection string or postgres:// URL. A statement running
// longer than `statement_timeout` (0: no limit) is cancelled by the server (DbError 57014). Throws
// DbError when the server cannot be reached.
std::unique_ptr<Connection> open_postgres(const std::string& url, std::chrono::milliseconds statement_timeout = {});

}  // namespace veridraft::db
