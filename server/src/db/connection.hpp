#pragma once

#include <string_view>

#include "db/value.hpp"

namespace veridraft::db {

enum class Dialect { sqlite, postgres };

// One open database connection. SQL uses $1, $2, … placeholders in both dialects. Not
// thread-safe: a connection is used by one thread at a time (the pool hands it out).
class Connection {
 public:
  virtual ~Connection() = default;
  // Runs one parameterised statement. Throws DbError on refusal.
  virtual Result exec(std::string_view sql, const Params& params = {}) = 0;
  // Runs several statements without parameters (migrations). Throws DbError.
  virtual void exec_script(std::string_view sql) = 0;
  virtual Dialect dialect() const = 0;
};

}  // namespace veridraft::db
