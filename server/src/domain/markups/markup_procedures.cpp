/*
 * Implements and registers the markup RPC procedures: delete, revive, publish or retract, review
 * status, owner edit, backfill import and recount. Each procedure loads rows through markups_by_id
 * or markups_by_ann, which are already limited to what the caller may read, or loads a sheet
 * through sheet_facts. Rows are then split by ownership: the caller's own or unowned rows need
 * editMarkup, while others' rows need a stronger capability. Writes go through update_markups, and
 * a write to others' rows is preceded by mark_foreign_change on those ids.
 */
#include "domain/markups/markup_procedures.hpp"

#include <boost/json.hpp>

#include "access/capabilities.hpp"
#include "api/refusal.hpp"
#include "clock/iso_time.hpp"
#include "crypto/tokens.hpp"
#include "domain/markups/markup_access.hpp"
#include "domain/markups/markup_payload.hpp"
#include "domain/markups/save_markups.hpp"
#include "domain/markups/sheet_counts.hpp"
#include "domain/markups/stale_writes.hpp"
#include "domain/notify/event_notifications.hpp"

namespace veridraft::domain {
namespace json = boost::json;
using access::Capability;
using access::role_may;
using db::Param;
using rpc::Arg;
using rpc::ArgType;
using rpc::Call;

// Already-deleted rows are skipped, and rows the caller lacks the capability for are silently
// dropped and not counted. With one deleted row, one own row (editMarkup held) and one foreign row
// (no editAnyMarkup), the result is 1.
std::int64_t soft_delete_markups(Call& call, const std::vector<MarkupRef>& rows) {
  call.require_signed_in();
  RoleCache roles{call};
  std::vector<std::string> own, foreign;
  for (const auto& row : rows) {
    if (row.deleted) continue;
    const auto& role = roles.role(row.project_id);
    if (is_author_or_unowned(row, call.caller)) {
      if (role_may(role, Capability::editMarkup)) own.push_back(row.id);
    } else if (role_may(role, Capability::editAnyMarkup)) {
      foreign.push_back(row.id);
    }
  }
  // Both batches use one timestamp, so deleted_at and updated_at agree across own and foreign
  // rows.
  const std::string now = clock::now_iso();
  std::int64_t count = update_markups(call, own, "deleted_at = $1, deleted_by = $2, updated_at = $1",
                                      {Param::of(now), Param::of(call.caller.user_id)});
  // Runs only for the foreign batch and before its update.
  mark_foreign_change(call.connection, foreign);
  count += update_markups(call, foreign, "deleted_at = $1, deleted_by = $2, updated_at = $1",
                          {Param::of(now), Param::of(call.caller.user_id)});
  return count;
}

namespace {

// Requires editMarkup on the sheet and returns the number of rows revived.
json::value revive(Call& call) {
  call.require_signed_in();
  const auto facts = sheet_facts(call, call.text("p_sheet"));
  Call::require(facts.role, Capability::editMarkup, "마크업 편집 권한이 없습니다.");
  std::vector<std::string> ids;
  for (const auto& row : markups_by_ann(call, facts.id, call.list("p_ann_ids"))) {
    // Only the caller's own deletes are undone here; a row another member deleted comes back
    // only through a newer write of its author (see stale_writes).
    const bool own_delete = row.deleted_by.empty() || row.deleted_by == call.caller.user_id;
    // A row qualifies only if it is deleted, was deleted by the caller (or has no deleted_by), and
    // is the caller's own or unowned.
    if (row.deleted && own_delete && is_author_or_unowned(row, call.caller)) ids.push_back(row.id);
  }
  return update_markups(call, ids, "deleted_at = NULL, deleted_by = NULL, updated_at = $1",
                        {Param::of(clock::now_iso())});
}

// Publish or retract: any row the caller can see for roles that may publish markups, their own
// (and unowned) rows for every role that may edit markups, so a reviewer's auto-shared drawing
// reaches the others. The rows come through the markups select rule, so they are all visible.
json::value publish(Call& call, const std::vector<MarkupRef>& rows) {
  call.require_signed_in();
  RoleCache roles{call};
  std::vector<std::string> ids;
  for (const auto& row : rows) {
    if (row.deleted) continue;
    const auto& role = roles.role(row.project_id);
    const bool own_row = is_author_or_unowned(row, call.caller) && role_may(role, Capability::editMarkup);
    // Each row is judged by the caller's role in that row's own project, so one call can mix
    // projects.
    if (own_row || role_may(role, Capability::publishMarkups)) ids.push_back(row.id);
  }
  // Publishing sets the publisher and the time. Retracting makes the row private and clears both
  // publish columns.
  if (call.boolean("p_publish")) {
    return update_markups(call, ids, "visibility = 'published', published_by = $1, published_at = $2, updated_at = $2",
                          {Param::of(call.caller.user_id), Param::of(clock::now_iso())});
  }
  return update_markups(call, ids, "visibility = 'private', published_by = NULL, published_at = NULL, updated_at = $1",
                        {Param::of(clock::now_iso())});
}

}  // namespace

// An unknown status is refused before any row is read. Own rows need only editMarkup, whatever
// their visibility. Others' rows need reviewMarkups and must be published, and their authors are
// collected in reviewed.
json::value set_markup_review(Call& call) {
  call.require_signed_in();
  const std::string status = call.text("p_status");
  if (!known_review_status(status)) Call::refuse("알 수 없는 검토 상태입니다: " + status);
  RoleCache roles{call};
  std::vector<std::string> own, foreign;
  std::vector<ReviewedMarkup> reviewed;  // others' markups: their authors hear of the review
  for (const auto& row : markups_by_id(call, call.list("p_ids"))) {
    if (row.deleted) continue;
    const auto& role = roles.role(row.project_id);
    if (is_author_or_unowned(row, call.caller)) {
      if (role_may(role, Capability::editMarkup)) own.push_back(row.id);
    } else if (row.visibility == "published" && role_may(role, Capability::reviewMarkups)) {
      foreign.push_back(row.id);
      reviewed.push_back({row.project_id, row.sheet_id, row.author});
    }
  }
  const std::string now = clock::now_iso();
  std::int64_t count =
      update_markups(call, own, "review_status = $1, updated_at = $2", {Param::of(status), Param::of(now)});
  mark_foreign_change(call.connection, foreign);
  count += update_markups(call, foreign, "review_status = $1, updated_at = $2", {Param::of(status), Param::of(now)});
  // Runs after both updates and adds its effects to call.changes.
  notify_markup_reviews(call.connection, call.caller, reviewed, call.changes);
  return count;
}

namespace {

// Needs editAnyMarkup even when the row is the caller's own. The payload is checked before the
// lookup, and a missing or deleted row returns 0 without writing.
json::value owner_edit(Call& call) {
  call.require_signed_in();
  const auto facts = sheet_facts(call, call.text("p_sheet"));
  Call::require(facts.role, Capability::editAnyMarkup, "프로젝트 소유자만 다른 멤버의 마크업을 수정할 수 있습니다.");
  refuse_undrawable_payload(call.json("p_payload"));
  const auto rows = markups_by_ann(call, facts.id, {call.text("p_ann_id")});
  if (rows.empty() || rows[0].deleted) return 0;
  const std::string now = clock::now_iso();
  const bool foreign = !is_author_or_unowned(rows[0], call.caller);
  // A null p_kind keeps the stored kind through COALESCE. A null page index becomes 0 and a null
  // layer becomes "기본", so both of these are overwritten rather than kept.
  db::Params params{Param::of(json::serialize(clean_payload(call.json("p_payload")))),
                    Param::optional(call.optional_text("p_kind")),
                    Param::of(call.is_null("p_page_index") ? 0 : call.integer("p_page_index")),
                    Param::of(call.optional_text("p_layer").value_or("기본")), Param::of(now)};
  if (foreign) mark_foreign_change(call.connection, {rows[0].id});
  return update_markups(call, {rows[0].id},
                        "payload = $1, kind = COALESCE($2, kind), page_index = $3, layer = $4, updated_at = $5",
                        std::move(params));
}

// Only inserts. The INSERT is skipped when the sheet already has the annotation id, so an existing
// markup is left unchanged and the call returns 0.
json::value backfill(Call& call) {
  call.require_signed_in();
  const auto facts = sheet_facts(call, call.text("p_sheet"));
  Call::require(facts.role, Capability::editMarkup, "마크업 편집 권한이 없습니다.");
  const auto author = call.optional_text("p_author");
  // An import may be attributed to nobody or to the caller, never to someone else.
  if (author && *author != call.caller.user_id) {
    Call::forbid("다른 사용자의 이름으로 마크업을 가져올 수 없습니다.", api::refusal::kMissingCapability);
  }
  refuse_undrawable_payload(call.json("p_payload"));
  // A missing or unknown status falls back to "none" instead of being refused as in
  // set_markup_review.
  std::string status = call.optional_text("p_review_status").value_or("none");
  if (!known_review_status(status)) status = "none";
  const std::string now = clock::now_iso();
  const auto inserted = call.connection.exec(
      "INSERT INTO markups (id, sheet_id, project_id, ann_id, kind, payload, page_index, layer, review_status, author, "
      "visibility, created_at, updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, 'private', $11, $11) "
      "ON CONFLICT (sheet_id, ann_id) DO NOTHING RETURNING id",
      {Param::of(crypto::random_uuid()), Param::of(facts.id), Param::of(facts.project_id),
       Param::of(call.text("p_ann_id")), Param::optional(call.optional_text("p_kind")),
       Param::of(json::serialize(clean_payload(call.json("p_payload")))),
       Param::of(call.is_null("p_page_index") ? 0 : call.integer("p_page_index")),
       Param::of(call.optional_text("p_layer").value_or("기본")), Param::of(status), Param::optional(author),
       Param::of(now)});
  if (inserted.empty()) return 0;
  // Only this sheet is recounted; the change record carries the new row's id.
  recount_sheets(call.connection, {facts.id});
  call.changes.push_back({"markups", api::RowChange::Kind::insert, {*inserted.rows[0][0]}});
  call.changes.push_back({"sheets", api::RowChange::Kind::update, {facts.id}});
  return 1;
}

// The sheet's only gate here is the view check in sheet_facts; the first entry of recount_sheets'
// result is returned for the single sheet.
json::value recount(Call& call) {
  const auto facts = sheet_facts(call, call.text("p_sheet"));
  const auto counts = recount_sheets(call.connection, {facts.id});
  call.changes.push_back({"sheets", api::RowChange::Kind::update, {facts.id}});
  return counts.at(0);
}

}  // namespace

void register_markup_procedures(rpc::Registry& registry) {
  registry.add({"save_markups",
                {{"p_sheet", ArgType::uuid}, {"p_rows", ArgType::json}, {"p_removed", ArgType::text_list}},
                save_markups});
  registry.add({"revive_markups", {{"p_sheet", ArgType::uuid}, {"p_ann_ids", ArgType::text_list}}, revive});
  // The two delete procedures differ only in lookup: by row id across any sheets, or by annotation
  // id within one sheet.
  registry.add({"soft_delete_markups", {{"p_ids", ArgType::uuid_list}}, [](Call& call) {
                  return soft_delete_markups(call, markups_by_id(call, call.list("p_ids")));
                }});
  registry.add(
      {"soft_delete_markups_by_ann", {{"p_sheet", ArgType::uuid}, {"p_ann_ids", ArgType::text_list}}, [](Call& call) {
         return soft_delete_markups(call, markups_by_ann(call, call.text("p_sheet"), call.list("p_ann_ids")));
       }});
  registry.add({"update_markup_content_by_ann",
                {{"p_sheet", ArgType::uuid},
                 {"p_ann_id", ArgType::text},
                 {"p_payload", ArgType::json},
                 {"p_kind", ArgType::text},
                 {"p_page_index", ArgType::integer},
                 {"p_layer", ArgType::text}},
                owner_edit});
  registry.add({"backfill_markup",
                {{"p_sheet", ArgType::uuid},
                 {"p_ann_id", ArgType::text},
                 {"p_kind", ArgType::text},
                 {"p_payload", ArgType::json},
                 {"p_page_index", ArgType::integer},
                 {"p_layer", ArgType::text},
                 {"p_review_status", ArgType::text},
                 {"p_author", ArgType::uuid, true}},
                backfill});
  registry.add({"recount_sheet_markups", {{"p_sheet", ArgType::uuid}}, recount});
  // As with deletion, publishing has one entry by annotation ids on a sheet and another by row
  // ids.
  registry.add(
      {"publish_markups_by_ann",
       {{"p_sheet", ArgType::uuid}, {"p_ann_ids", ArgType::text_list}, {"p_publish", ArgType::boolean}},
       [](Call& call) { return publish(call, markups_by_ann(call, call.text("p_sheet"), call.list("p_ann_ids"))); }});
  registry.add({"publish_markups", {{"p_ids", ArgType::uuid_list}, {"p_publish", ArgType::boolean}}, [](Call& call) {
                  return publish(call, markups_by_id(call, call.list("p_ids")));
                }});
  registry.add({"set_markup_review", {{"p_ids", ArgType::uuid_list}, {"p_status", ArgType::text}}, set_markup_review});
}

}  // namespace veridraft::domain
