#include "domain/markups/markup_access.hpp"

#include "domain/markups/sheet_counts.hpp"
#include "domain/projects/membership.hpp"

namespace veridraft::domain {
using db::Param;

namespace {

const char* kRefColumns = "id, sheet_id, project_id, author, visibility, deleted_at, deleted_by";

std::vector<MarkupRef> read_refs(const db::Result& result) {
  std::vector<MarkupRef> refs;
  for (const auto& row : result.rows) {
    refs.push_back({row[0].value_or(""), row[1].value_or(""), row[2].value_or(""), row[3].value_or(""),
                    row[4].value_or("private"), row[5].has_value(), row[6].value_or("")});
  }
  return refs;
}

std::string placeholders(std::size_t first, std::size_t count) {
  std::string sql;
  for (std::size_t i = 0; i < count; ++i) sql += (i ? "," : "") + std::string{"$"} + std::to_string(first + i);
  return sql;
}

}  // namespace

std::vector<MarkupRef> markups_by_id(db::Connection& connection, const std::vector<std::string>& ids) {
  if (ids.empty()) return {};
  db::Params params;
  for (const auto& id : ids) params.push_back(Param::of(id));
  return read_refs(connection.exec(
      std::string{"SELECT "} + kRefColumns + " FROM markups WHERE id IN (" + placeholders(1, ids.size()) + ")", params));
}

std::vector<MarkupRef> markups_by_ann(db::Connection& connection, const std::string& sheet_id,
                                      const std::vector<std::string>& ann_ids) {
  if (ann_ids.empty()) return {};
  db::Params params{Param::of(sheet_id)};
  for (const auto& id : ann_ids) params.push_back(Param::of(id));
  return read_refs(connection.exec(std::string{"SELECT "} + kRefColumns +
                                       " FROM markups WHERE sheet_id = $1 AND ann_id IN (" +
                                       placeholders(2, ann_ids.size()) + ")",
                                   params));
}

const std::string& RoleCache::role(const std::string& project_id) {
  auto found = roles_.find(project_id);
  if (found == roles_.end()) {
    found = roles_.emplace(project_id, role_in_project(call_.connection, call_.caller, project_id)).first;
  }
  return found->second;
}

SheetFacts sheet_facts(rpc::Call& call, const std::string& sheet_id, bool lock) {
  std::string sql = "SELECT project_id, locked_at, is_current, superseded_by, calibration FROM sheets WHERE id = $1";
  if (lock && call.connection.dialect() == db::Dialect::postgres) sql += " FOR UPDATE";
  const auto result = call.connection.exec(sql, {Param::of(sheet_id)});
  SheetFacts facts;
  if (!result.empty()) {
    facts.id = sheet_id;
    facts.project_id = result.rows[0][0].value_or("");
    facts.role = role_in_project(call.connection, call.caller, facts.project_id);
  }
  // A sheet of a foreign project looks the same as a missing one.
  if (result.empty() || facts.role.empty()) rpc::Call::refuse("도면을 찾을 수 없거나 접근 권한이 없습니다.");
  facts.locked = result.rows[0][1].has_value();
  facts.superseded = !db::is_true(result.rows[0][2]) || result.rows[0][3].has_value();
  facts.calibration = result.rows[0][4].value_or("{}");
  return facts;
}

std::int64_t update_markups(rpc::Call& call, const std::vector<std::string>& ids, const std::string& assignments,
                            db::Params params) {
  if (ids.empty()) return 0;
  const std::size_t first = params.size() + 1;
  for (const auto& id : ids) params.push_back(Param::of(id));
  const auto result = call.connection.exec(
      "UPDATE markups SET " + assignments + " WHERE id IN (" + placeholders(first, ids.size()) + ") RETURNING id",
      params);
  std::vector<std::string> changed;
  for (const auto& row : result.rows) changed.push_back(row[0].value_or(""));
  if (!changed.empty()) {
    auto sheets = sheets_of_markups(call.connection, changed);
    recount_sheets(call.connection, sheets);
    call.changes.push_back({"markups", api::RowChange::Kind::update, changed});
    call.changes.push_back({"sheets", api::RowChange::Kind::update, std::move(sheets)});
  }
  return static_cast<std::int64_t>(changed.size());
}

bool is_author_or_unowned(const MarkupRef& row, const api::Caller& caller) {
  return row.author.empty() || row.author == caller.user_id;
}

}  // namespace veridraft::domain
