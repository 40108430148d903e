#pragma once

#include <string>
#include <vector>

namespace veridraft::api {

// A committed change to rows of a table, as the write paths (REST and procedures) report it
// after their transaction commits. Realtime subscribes here.
struct RowChange {
  std::string table;
  enum class Kind { insert, update, remove } kind;
  std::vector<std::string> ids;
};

class ChangeListener {
 public:
  virtual ~ChangeListener() = default;
  // Called on the request's thread after commit; must not throw or block for long.
  virtual void on_change(const RowChange& change) = 0;
};

}  // namespace veridraft::api
