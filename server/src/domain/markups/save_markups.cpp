/*
 * Handles an author's autosave of a sheet's markups. The request's rows are checked and
 * normalised, stale copies are dropped, the rest are upserted in chunks, and the removed
 * annotations are soft-deleted. save_markups fixes the order: stored_ids reads which annotations
 * exist before the upsert, so each returned row can be reported as an insert or an update.
 * clear_foreign_change only sees rows the upsert actually returned. Each chunk becomes one
 * statement, a JSON recordset on PostgreSQL or a VALUES list on SQLite, sharing the same column
 * list and conflict clause.
 */
#include "domain/markups/save_markups.hpp"

#include <boost/json.hpp>

#include <algorithm>
#include <map>
#include <set>

#include "access/capabilities.hpp"
#include "clock/iso_time.hpp"
#include "crypto/tokens.hpp"
#include "domain/markups/markup_access.hpp"
#include "domain/markups/markup_payload.hpp"
#include "domain/markups/markup_procedures.hpp"
#include "domain/markups/sheet_counts.hpp"
#include "domain/markups/stale_writes.hpp"

namespace veridraft::domain {
namespace json = boost::json;
using db::Param;
using rpc::Call;

namespace {

// Read only by the static_assert in upsert, where it bounds the parameters of one statement.
constexpr std::size_t kColumnsPerRow = 10;
// Rows per statement, well under either database's parameter limit; an autosave fits in one.
constexpr std::size_t kRowsPerStatement = 2000;

// A missing key or a non-string value reads as an empty string, so callers treat an absent ann_id
// or layer the same as an empty one.
std::string text_field(const json::object& row, std::string_view key) {
  const auto* value = row.if_contains(key);
  return value && value->is_string() ? std::string{value->as_string()} : std::string{};
}

// The rows as the upsert writes them, refused whole when one of them cannot be drawn.
std::vector<json::object> incoming_rows(const json::value& rows, const std::string& sheet_id) {
  // Any refusal in this loop rejects the whole change set before anything is read or written.
  if (!rows.is_array()) Call::refuse("p_rows는 배열이어야 합니다.");
  std::vector<json::object> out;
  std::set<std::string> seen;
  for (const auto& item : rows.as_array()) {
    if (!item.is_object()) Call::refuse("p_rows의 항목은 객체여야 합니다.");
    const auto& row = item.as_object();
    const std::string ann_id = text_field(row, "ann_id");
    if (ann_id.empty()) Call::refuse("마크업에 ann_id가 없습니다.");
    // A later copy of the same annotation in one change set wins, as it would in the store.
    if (!seen.insert(ann_id).second)
      std::erase_if(out, [&](const json::object& r) { return text_field(r, "ann_id") == ann_id; });
    // A missing payload is passed as a null JSON value, so refuse_undrawable_payload alone decides
    // whether an absent payload is acceptable.
    const json::value empty;
    const auto* payload = row.if_contains("payload");
    refuse_undrawable_payload(payload ? *payload : empty, ann_id);
    const auto* page = row.if_contains("page_index");
    // An unknown or missing review status is stored as "none" rather than refused.
    std::string status = text_field(row, "review_status");
    if (!known_review_status(status)) status = "none";
    const std::string layer = text_field(row, "layer");
    // sheet_id comes from the resolved sheet, not from the row, so a row cannot target another
    // sheet. page_index falls back to 0 when it is missing or not an integer, and an empty layer
    // falls back to "기본".
    json::object clean{{"sheet_id", sheet_id},
                       {"ann_id", ann_id},
                       {"payload", clean_payload(*payload)},
                       {"page_index", page && page->is_int64() ? page->as_int64() : 0},
                       {"layer", layer.empty() ? "기본" : layer},
                       {"review_status", status}};
    // kind is copied only when it is a string; otherwise the key stays absent, and both upsert
    // builders then write NULL.
    if (const auto* kind = row.if_contains("kind"); kind && kind->is_string()) clean["kind"] = kind->as_string();
    out.push_back(std::move(clean));
  }
  return out;
}

// ann_id → row id of the sheet's rows among the annotations (live or deleted, anyone's).
std::map<std::string, std::string> stored_ids(db::Connection& connection, const std::string& sheet_id,
                                              const std::vector<json::object>& rows) {
  std::map<std::string, std::string> found;
  // Batches the IN list the same way as upsert: 4500 rows give three queries, for rows 0–1999,
  // 2000–3999 and 4000–4499.
  for (std::size_t start = 0; start < rows.size(); start += kRowsPerStatement) {
    const std::size_t end = std::min(rows.size(), start + kRowsPerStatement);
    std::string sql = "SELECT ann_id, id FROM markups WHERE sheet_id = $1 AND ann_id IN (";
    db::Params params{Param::of(sheet_id)};
    for (std::size_t r = start; r < end; ++r) {
      params.push_back(Param::of(text_field(rows[r], "ann_id")));
      // $1 is the sheet, so the first ann_id of each batch binds as $2.
      sql += (r == start ? "$" : ",$") + std::to_string(params.size());
    }
    // The query has no filter on author or deleted_at, so the map covers every row the upsert's
    // conflict clause can meet.
    for (const auto& row : connection.exec(sql + ")", params).rows) found[row[0].value_or("")] = row[1].value_or("");
  }
  return found;
}

constexpr const char* kInsertColumns =
    "INSERT INTO markups (id, sheet_id, project_id, ann_id, kind, payload, page_index, layer, review_status, author, "
    "visibility, created_at, updated_at) ";
// $1 is the caller. A row that meets another member's row is left alone, as the table's update
// rule says; a deleted own row comes back.
constexpr const char* kOnConflict =
    " ON CONFLICT (sheet_id, ann_id) DO UPDATE SET kind = excluded.kind, payload = excluded.payload, "
    "page_index = excluded.page_index, layer = excluded.layer, review_status = excluded.review_status, "
    "updated_at = excluded.updated_at, deleted_at = NULL, deleted_by = NULL "
    "WHERE markups.author IS NULL OR markups.author = $1 RETURNING id, ann_id";

// PostgreSQL: the rows as one JSON parameter, so the statement binds and plans the same whatever
// their number (thousands of parameters cost more to bind than the write itself).
std::string upsert_postgres(const std::vector<json::object>& rows, db::Params& params) {
  // Each record gets a fresh id that only an insert uses. sheet_id is dropped because $4 supplies
  // it and the recordset declares no such column.
  json::array records;
  for (const auto& row : rows) {
    json::object record = row;
    record["id"] = crypto::random_uuid();
    record.erase("sheet_id");
    records.push_back(std::move(record));
  }
  params.push_back(Param::of(json::serialize(records)));
  return std::string{kInsertColumns} +
         "SELECT r.id, $4, $3, r.ann_id, r.kind, r.payload, r.page_index, r.layer, r.review_status, $1, 'private', $2, "
         "$2 FROM jsonb_to_recordset($5::jsonb) AS r(id text, ann_id text, kind text, payload jsonb, page_index "
         "bigint, layer text, review_status text)" +
         kOnConflict;
}

// SQLite: a VALUES row per markup, which it binds cheaply.
std::string upsert_sqlite(const std::vector<json::object>& rows, db::Params& params) {
  std::string sql = std::string{kInsertColumns} + "VALUES ";
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const auto& row = rows[r];
    const auto* kind = row.if_contains("kind");
    // Each row's seven parameters are numbered after the four shared ones: the first row binds
    // $5–$11, the second $12–$18.
    const std::size_t first = params.size() + 1;
    params.push_back(Param::of(crypto::random_uuid()));
    params.push_back(Param::of(text_field(row, "ann_id")));
    params.push_back(kind ? Param::of(std::string{kind->as_string()}) : Param::null());
    params.push_back(Param::of(json::serialize(row.at("payload"))));
    params.push_back(Param::of(row.at("page_index").as_int64()));
    params.push_back(Param::of(text_field(row, "layer")));
    params.push_back(Param::of(text_field(row, "review_status")));
    const auto p = [&](std::size_t i) { return "$" + std::to_string(first + i); };
    sql += (r == 0 ? "(" : ", (") + p(0) + ", $4, $3, " + p(1) + ", " + p(2) + ", " + p(3) + ", " + p(4) + ", " + p(5) +
           ", " + p(6) + ", $1, 'private', $2, $2)";
  }
  return sql + kOnConflict;
}

// One upsert per kRowsPerStatement rows; answers (id, ann_id) of the rows written.
std::vector<std::pair<std::string, std::string>> upsert(Call& call, const SheetFacts& sheet,
                                                        const std::vector<json::object>& rows) {
  // At most 2000 × 10 = 20000 parameters per statement.
  static_assert(kColumnsPerRow * kRowsPerStatement < 30000);
  std::vector<std::pair<std::string, std::string>> written;
  const std::string now = clock::now_iso();
  const bool postgres = call.connection.dialect() == db::Dialect::postgres;
  for (std::size_t start = 0; start < rows.size(); start += kRowsPerStatement) {
    const std::vector<json::object> chunk(
        rows.begin() + static_cast<std::ptrdiff_t>(start),
        rows.begin() + static_cast<std::ptrdiff_t>(std::min(rows.size(), start + kRowsPerStatement)));
    // Shared parameters that both builders append after: $1 caller (author and the conflict
    // check), $2 timestamp for created_at and updated_at, $3 project, $4 sheet.
    db::Params params{Param::of(call.caller.user_id), Param::of(now), Param::of(sheet.project_id), Param::of(sheet.id)};
    const std::string sql = postgres ? upsert_postgres(chunk, params) : upsert_sqlite(chunk, params);
    // RETURNING yields only rows inserted or updated. A conflict with another member's row fails
    // the WHERE and returns nothing, so that row is simply absent from the result.
    for (const auto& row : call.connection.exec(sql, params).rows) {
      written.emplace_back(row[0].value_or(""), row[1].value_or(""));
    }
  }
  return written;
}

}  // namespace

json::value save_markups(Call& call) {
  call.require_signed_in();
  // The sheet is resolved and the editMarkup capability checked before any row is parsed.
  const auto facts = sheet_facts(call, call.text("p_sheet"));
  Call::require(facts.role, access::Capability::editMarkup, "마크업 편집 권한이 없습니다.");
  auto rows = incoming_rows(call.json("p_rows"), facts.id);
  // Runs before stored_ids and the upsert, so a dropped row is neither written nor reported.
  drop_stale_markup_writes(call.connection, call.caller, rows);

  // Must be read before the upsert; afterwards every written ann_id would already exist, and all
  // rows would count as updates.
  const auto before = stored_ids(call.connection, facts.id, rows);
  const auto written = upsert(call, facts, rows);
  std::vector<std::string> ids, inserted, updated;
  std::set<std::string> written_anns;
  json::array answer;
  for (const auto& [id, ann_id] : written) {
    ids.push_back(id);
    (before.contains(ann_id) ? updated : inserted).push_back(id);
    written_anns.insert(ann_id);
    answer.push_back(json::object{{"id", id}, {"ann_id", ann_id}});
  }
  // Only ids the upsert returned are handed back to the author, so rows that met another member's
  // row keep their foreign-change marks.
  clear_foreign_change(call.connection, call.caller, ids);

  // What was just written stays, whatever the removed list says.
  std::vector<std::string> removed;
  // If an ann_id is both in p_rows and in p_removed, the just-written row is kept and only the
  // other names go on to lookup.
  for (auto& ann_id : call.list("p_removed")) {
    if (!written_anns.contains(ann_id)) removed.push_back(std::move(ann_id));
  }
  std::vector<MarkupRef> doomed;
  for (auto& row : markups_by_ann(call, facts.id, removed)) {
    // Other members' rows named in p_removed are left out silently, as soft_delete_markups would
    // also do.
    if (is_author_or_unowned(row, call.caller)) doomed.push_back(std::move(row));
  }
  // The soft delete recounts the sheet itself when it removes rows.
  const std::int64_t deleted = soft_delete_markups(call, doomed);
  if (!ids.empty()) {
    // When the soft delete removed rows it already recounted the sheet, so recounting again here
    // would only repeat the work.
    if (deleted == 0) recount_sheets(call.connection, {facts.id});
    if (!inserted.empty()) call.changes.push_back({"markups", api::RowChange::Kind::insert, std::move(inserted)});
    if (!updated.empty()) call.changes.push_back({"markups", api::RowChange::Kind::update, std::move(updated)});
    // The sheet's counts changed only if something was written, so its update is announced under
    // the same condition.
    call.changes.push_back({"sheets", api::RowChange::Kind::update, {facts.id}});
  }
  return json::object{{"written", std::move(answer)}, {"deleted", deleted}};
}

}  // namespace veridraft::domain
