#pragma once

#include <map>
#include <string>
#include <vector>

#include "rpc/registry.hpp"

namespace veridraft::domain {

// A markup row as the procedures judge it.
struct MarkupRef {
  std::string id;
  std::string sheet_id;
  std::string project_id;
  std::string author;  // empty for imported rows without an author
  std::string visibility;
  bool deleted = false;
  std::string deleted_by;
};

// Live or deleted rows by row id, or by sheet and annotation ids (only rows of that sheet), among
// those the caller may read (the markups table's select rule).
std::vector<MarkupRef> markups_by_id(rpc::Call& call, const std::vector<std::string>& ids);
std::vector<MarkupRef> markups_by_ann(rpc::Call& call, const std::string& sheet_id,
                                      const std::vector<std::string>& ann_ids);

// The caller's role per project, looked up once each.
class RoleCache {
 public:
  explicit RoleCache(rpc::Call& call) : call_(call) {}
  const std::string& role(const std::string& project_id);

 private:
  rpc::Call& call_;
  std::map<std::string, std::string> roles_;
};

// Sheet facts the procedures check. Refuses (with the client's message, details not_member) when
// the sheet does not exist or the caller may not view its project. lock=true reads it FOR UPDATE.
struct SheetFacts {
  std::string id;
  std::string project_id;
  std::string role;
  bool locked = false;
  bool superseded = false;
  std::string calibration;  // JSON text
};
SheetFacts sheet_facts(rpc::Call& call, const std::string& sheet_id, bool lock = false);

// Updates the rows (by id) with "SET <assignments>"; params start after the ids. Returns the
// number changed and records the change for listeners.
std::int64_t update_markups(rpc::Call& call, const std::vector<std::string>& ids, const std::string& assignments,
                            db::Params params);

bool is_author_or_unowned(const MarkupRef& row, const api::Caller& caller);

}  // namespace veridraft::domain
