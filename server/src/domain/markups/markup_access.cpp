/*
 * Reads and updates markup rows for the RPC procedures. Lookups by id, or by sheet and annotation
 * id, go through visible_refs, which appends the markups table's select rule so that only rows the
 * caller may read come back as MarkupRef. sheet_facts loads a sheet and checks access to it, and
 * RoleCache remembers the caller's role for each project across many rows. update_markups applies
 * a SET to the chosen ids, then recounts the affected sheets and records both row changes on the
 * call.
 */
#include "domain/markups/markup_access.hpp"

#include "access/capabilities.hpp"
#include "access/project_role.hpp"
#include "api/refusal.hpp"
#include "domain/markups/sheet_counts.hpp"
#include "rest/sql_parts.hpp"
#include "schema/catalog.hpp"

namespace veridraft::domain {
using db::Param;

namespace {

// The column order here matches the indices 0–6 that read_refs uses.
const char* kRefColumns = "id, sheet_id, project_id, author, visibility, deleted_at, deleted_by";

// deleted_at is only tested for presence. A null visibility reads as "private", and other nulls
// become empty strings, so a row without an author gets author "".
std::vector<MarkupRef> read_refs(const db::Result& result) {
  std::vector<MarkupRef> refs;
  for (const auto& row : result.rows) {
    refs.push_back({row[0].value_or(""), row[1].value_or(""), row[2].value_or(""), row[3].value_or(""),
                    row[4].value_or("private"), row[5].has_value(), row[6].value_or("")});
  }
  return refs;
}

// Builds "$first,…" with count placeholders: placeholders(2, 3) gives "$2,$3,$4". A count of zero
// yields an empty string, which callers avoid by returning early on empty lists.
std::string placeholders(std::size_t first, std::size_t count) {
  std::string sql;
  for (std::size_t i = 0; i < count; ++i) sql += (i ? "," : "") + std::string{"$"} + std::to_string(first + i);
  return sql;
}

// The rows matching `where` (over params) that the caller may read by the markups table's select
// rule: a procedure never acts on a row its caller cannot see.
std::vector<MarkupRef> visible_refs(rpc::Call& call, const std::string& where, db::Params params) {
  // The where clause's values are added before the rule is rendered, so they keep $1..$n, and
  // rule_sql receives the same SqlParams for its own values.
  rest::SqlParams bound;
  for (auto& param : params) bound.add(std::move(param));
  const std::string rule = rest::rule_sql(schema::find_table("markups")->rules.select, call.caller, bound);
  return read_refs(call.connection.exec(
      std::string{"SELECT "} + kRefColumns + " FROM markups WHERE " + where + " AND " + rule, bound.params()));
}

}  // namespace

// An empty id list returns nothing without a query, which also avoids the invalid "IN ()".
std::vector<MarkupRef> markups_by_id(rpc::Call& call, const std::vector<std::string>& ids) {
  if (ids.empty()) return {};
  db::Params params;
  for (const auto& id : ids) params.push_back(Param::of(id));
  return visible_refs(call, "markups.id IN (" + placeholders(1, ids.size()) + ")", std::move(params));
}

// sheet_id takes $1, so annotation ids start at $2. A matching annotation id on another sheet is
// not returned.
std::vector<MarkupRef> markups_by_ann(rpc::Call& call, const std::string& sheet_id,
                                      const std::vector<std::string>& ann_ids) {
  if (ann_ids.empty()) return {};
  db::Params params{Param::of(sheet_id)};
  for (const auto& id : ann_ids) params.push_back(Param::of(id));
  return visible_refs(call, "markups.sheet_id = $1 AND markups.ann_id IN (" + placeholders(2, ann_ids.size()) + ")",
                      std::move(params));
}

// The first call for a project queries role_in_project, and later calls return the stored string.
// The returned reference stays valid while the cache lives, because std::map nodes do not move
// when others are inserted.
const std::string& RoleCache::role(const std::string& project_id) {
  auto found = roles_.find(project_id);
  if (found == roles_.end()) {
    found = roles_.emplace(project_id, access::role_in_project(call_.connection, call_.caller, project_id)).first;
  }
  return found->second;
}

// The role is looked up only when the row exists. A missing sheet and a role without view reach
// the same refusal before any column past project_id is read.
SheetFacts sheet_facts(rpc::Call& call, const std::string& sheet_id, bool lock) {
  std::string sql = "SELECT project_id, locked_at, is_current, superseded_by, calibration FROM sheets WHERE id = $1";
  // The row lock is taken only on Postgres; other dialects read without FOR UPDATE.
  if (lock && call.connection.dialect() == db::Dialect::postgres) sql += " FOR UPDATE";
  const auto result = call.connection.exec(sql, {Param::of(sheet_id)});
  SheetFacts facts;
  if (!result.empty()) {
    facts.id = sheet_id;
    facts.project_id = result.rows[0][0].value_or("");
    facts.role = access::role_in_project(call.connection, call.caller, facts.project_id);
  }
  // A sheet of a foreign project looks the same as a missing one.
  if (result.empty() || !access::role_may(facts.role, access::Capability::view)) {
    rpc::Call::refuse("도면을 찾을 수 없거나 접근 권한이 없습니다.", api::refusal::kNotMember);
  }
  facts.locked = result.rows[0][1].has_value();
  // A sheet counts as superseded when is_current is not true or when superseded_by is set. For
  // example, is_current true with superseded_by filled still counts as superseded.
  facts.superseded = !db::is_true(result.rows[0][2]) || result.rows[0][3].has_value();
  facts.calibration = result.rows[0][4].value_or("{}");
  return facts;
}

// The assignment values are numbered from $1 and the ids follow them. With two assignment values
// and three ids, the ids become $3,$4,$5.
std::int64_t update_markups(rpc::Call& call, const std::vector<std::string>& ids, const std::string& assignments,
                            db::Params params) {
  if (ids.empty()) return 0;
  const std::size_t first = params.size() + 1;
  for (const auto& id : ids) params.push_back(Param::of(id));
  // RETURNING id counts only the rows the UPDATE actually matched, so an id with no row adds
  // nothing.
  const auto result = call.connection.exec(
      "UPDATE markups SET " + assignments + " WHERE id IN (" + placeholders(first, ids.size()) + ") RETURNING id",
      params);
  std::vector<std::string> changed;
  for (const auto& row : result.rows) changed.push_back(row[0].value_or(""));
  // Sheets are recounted and changes recorded only when at least one row changed.
  if (!changed.empty()) {
    auto sheets = sheets_of_markups(call.connection, changed);
    recount_sheets(call.connection, sheets);
    call.changes.push_back({"markups", api::RowChange::Kind::update, changed});
    call.changes.push_back({"sheets", api::RowChange::Kind::update, std::move(sheets)});
  }
  return static_cast<std::int64_t>(changed.size());
}

// An empty author, as on an imported row, makes the row count as the caller's own for every
// caller.
bool is_author_or_unowned(const MarkupRef& row, const api::Caller& caller) {
  return row.author.empty() || row.author == caller.user_id;
}

}  // namespace veridraft::domain
