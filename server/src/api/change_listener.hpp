#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veridraft::api {

// A committed change to rows of a table, as the write paths (REST and procedures) report it
// after their transaction commits. Realtime subscribes here.
struct RowChange {
  std::string table;
  enum class Kind { insert, update, remove } kind;
  std::vector<std::string> ids;
  // For removals: each removed row's cells (column → value) as they were just before, by id, so
  // that only those who could read the row hear of its removal. Rows missing here reach nobody.
  using Cells = std::map<std::string, std::optional<std::string>>;
  std::map<std::string, Cells> removed_rows{};
};

class ChangeListener {
 public:
  virtual ~ChangeListener() = default;
  // Called on the request's thread after commit; must not throw or block for long.
  virtual void on_change(const RowChange& change) = 0;
};

}  // namespace veridraft::api
