#pragma once

#include <memory>
#include <string>

#include "db/connection.hpp"

namespace veridraft::db {

// Connects to PostgreSQL with a libpq connection string or postgres:// URL. Throws DbError when
// the server cannot be reached.
std::unique_ptr<Connection> open_postgres(const std::string& url);

}  // namespace veridraft::db
