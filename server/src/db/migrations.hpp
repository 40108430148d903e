#pragma once

#include "db/database.hpp"

namespace veridraft::db {

// Brings the schema up to date: runs each numbered migration not yet recorded in
// schema_migrations, each in its own transaction. Safe with several servers on one PostgreSQL
// database (an advisory lock serialises them). Throws DbError when a migration fails.
void migrate(Database& database);

}  // namespace veridraft::db
