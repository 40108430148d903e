/*
 * Serves the submittal procedures: an item in submittal_items moves through a status table, while
 * each assigned reviewer's answer lives in its own submittal_reviews row. Every handler for an
 * existing item goes through item_row, which locks the item on PostgreSQL and refuses missing and
 * unviewable items alike. Review handlers reach the item through review_row. Item writes go
 * through touch, which stamps updated_at and records the change. The handler then logs a
 * submittal_activity entry, usually notifies, and answers the stored row. compile_submittal turns
 * an inReview item into revise, rejected or approved, and resubmitting from revise starts the next
 * revision.
 */
#include "domain/workflows/submittal_procedures.hpp"

#include <boost/json.hpp>

#include <array>

#include "access/capabilities.hpp"
#include "access/project_role.hpp"
#include "api/refusal.hpp"
#include "clock/iso_time.hpp"
#include "crypto/tokens.hpp"
#include "domain/workflows/workflow_fields.hpp"
#include "domain/workflows/workflow_notifications.hpp"
#include "domain/workflows/workflow_records.hpp"
#include "rest/row_json.hpp"
#include "schema/catalog.hpp"

namespace veridraft::domain {
namespace json = boost::json;
using access::Capability;
using db::Param;
using rpc::ArgType;
using rpc::Call;

namespace {

// The shared stale-status refusal, used with kStaleStatus when p_expected differs from the stored
// status and when compile finds the item out of review.
constexpr const char* kConflict = "conflict: 제출물 상태가 이미 변경되었습니다. 새로고침 후 다시 시도하세요.";

// One allowed move of the status table; set_status accepts a move only when some entry matches
// both the normalised stored status and the target.
struct Next {
  std::string_view from;
  std::string_view to;
};

// What managers may move a submittal to. approved, rejected and revise are reached only through
// compile_submittal; revise → open is the resubmission, open to collaborators and the creator too.
constexpr std::array<Next, 8> kNext{{
    {"draft", "open"},
    {"open", "inReview"},
    {"open", "void"},
    {"inReview", "void"},
    {"revise", "open"},
    {"approved", "closed"},
    {"approved", "open"},
    {"rejected", "closed"},
}};

// The four verdicts, accepted both as a final disposition in compile and as a reviewer's response
// in submit_review.
constexpr std::array<std::string_view, 4> kDispositions{"approved", "approvedAsNoted", "reviseResubmit", "rejected"};

// Exact, case-sensitive match against each listed value.
template <std::size_t N>
bool one_of(const std::array<std::string_view, N>& values, std::string_view value) {
  for (const auto known : values) {
    if (known == value) return true;
  }
  return false;
}

// created_by is kept so set_status can let an item's creator resubmit it.
struct Item {
  std::string id;
  std::string project_id;
  std::string status;  // normalised
  std::string created_by;
  std::string role;  // the caller's
};

// The submittal, locked for the rest of the transaction on PostgreSQL (SQLite writers are
// serialised already), so that a status read here still holds when the update runs.
Item item_row(Call& call, const std::string& id) {
  std::string sql = "SELECT project_id, status, created_by FROM submittal_items WHERE id = $1";
  if (call.connection.dialect() == db::Dialect::postgres) sql += " FOR UPDATE";
  const auto found = call.connection.exec(sql, {Param::of(id)});
  Item item;
  item.id = id;
  if (!found.empty()) {
    item.project_id = found.rows[0][0].value_or("");
    // An unknown stored status reads as open, so comparisons with p_expected and the table use the
    // normalised form.
    item.status = normal_submittal_status(found.rows[0][1].value_or(""));
    item.created_by = found.rows[0][2].value_or("");
    item.role = access::role_in_project(call.connection, call.caller, item.project_id);
  }
  // A missing item and one the caller may not view get the same message and code.
  if (found.empty() || !access::role_may(item.role, Capability::view)) {
    Call::refuse("제출물을 찾을 수 없거나 접근 권한이 없습니다.", api::refusal::kNotMember);
  }
  return item;
}

// Both answers re-read the stored row through the schema catalog, so the caller sees every column
// after the write.
json::value item_answer(Call& call, const std::string& id) {
  return json::parse(rest::stored_row_json(call.connection, *schema::find_table("submittal_items"), id));
}

json::value review_answer(Call& call, const std::string& id) {
  return json::parse(rest::stored_row_json(call.connection, *schema::find_table("submittal_reviews"), id));
}

// Appends a submittal_activity entry keyed by item_id, passing call.changes along with it.
void log(Call& call, const Item& item, Activity activity) {
  log_activity(call.connection, "submittal_activity", "item_id", item.id, item.project_id, call.caller, activity,
               call.changes);
}

// Notifies the audience record_audience derives for the item; set_ball and add_reviewer notify a
// single user instead.
void notify(Call& call, const Item& item, const std::string& kind) {
  notify_record(call, {RecordKind::submittal, item.id, item.project_id}, kind,
                record_audience(call, RecordKind::submittal, item.id));
}

// Prepends the id as $1 and appends the timestamp as the last placeholder, so assignments number
// their own values from $2. For example, one value gives id $1, value $2 and updated_at = $3, and
// an empty list makes updated_at $2.
void touch(Call& call, const std::string& id, const std::string& assignments, std::vector<Param> params) {
  params.insert(params.begin(), Param::of(id));
  params.push_back(Param::of(clock::now_iso()));
  call.connection.exec("UPDATE submittal_items SET " + assignments + ", updated_at = $" +
                           std::to_string(params.size()) + " WHERE id = $1",
                       params);
  call.changes.push_back({"submittal_items", api::RowChange::Kind::update, {id}});
}

json::value create(Call& call) {
  call.require_signed_in();
  const std::string project = call.text("p_project");
  const std::string role = access::role_in_project(call.connection, call.caller, project);
  if (!access::role_may(role, Capability::view)) {
    Call::refuse("프로젝트를 찾을 수 없거나 접근 권한이 없습니다.", api::refusal::kNotMember);
  }
  // Creating needs collaborateSubmittals; a missing p_type becomes other before
  // check_submittal_type.
  Call::require(role, Capability::collaborateSubmittals, "제출물을 등록할 권한이 없습니다.");
  const std::string title = call.text("p_title");
  check_title(title);
  const std::string type = call.optional_text("p_type").value_or("other");
  check_submittal_type(type);
  // p_due passes through trimmed_or_null before its date check, and the same result is what gets
  // stored.
  const auto due = trimmed_or_null(call.optional_text("p_due"));
  if (due) check_due_date(*due);

  const std::optional<std::string> sheet = call.optional_text("p_sheet");
  std::optional<std::string> chain;
  if (sheet) {
    const auto pin = sheet_pin(call.connection, *sheet);
    if (!pin || pin->project_id != project) Call::refuse("이 프로젝트의 도면이 아닙니다.", api::refusal::kNotMember);
    chain = pin->chain_id;
  }
  // The page defaults to 0 when p_page is null and is ignored without a sheet; a negative value is
  // refused.
  const std::int64_t page = sheet && !call.is_null("p_page") ? call.integer("p_page") : 0;
  if (page < 0) Call::refuse("페이지 번호가 올바르지 않습니다.");

  const std::string id = crypto::random_uuid();
  const std::string now = clock::now_iso();
  const std::int64_t number = next_record_number(call.connection, "submittal_items", project);
  // The item starts open at revision 0; $10 fills created_at and updated_at, and the pin columns
  // are null without a sheet.
  call.connection.exec(
      "INSERT INTO submittal_items (id, project_id, number, title, submittal_type, spec_section, discipline, "
      "due_date, status, revision, created_by, created_at, updated_at, chain_id, sheet_id, page_index, pin_x, pin_y) "
      "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, 'open', 0, $9, $10, $10, $11, $12, $13, $14, $15)",
      {Param::of(id), Param::of(project), Param::of(number), Param::of(trimmed(title)), Param::of(type),
       Param::optional(trimmed_or_null(call.optional_text("p_spec_section"))),
       Param::optional(trimmed_or_null(call.optional_text("p_discipline"))), Param::optional(due),
       Param::of(call.caller.user_id), Param::of(now), Param::optional(chain), Param::optional(sheet),
       sheet ? Param::of(page) : Param::null(),
       sheet ? Param{Param::Kind::real, pin_coordinate(call, "p_x")} : Param::null(),
       sheet ? Param{Param::Kind::real, pin_coordinate(call, "p_y")} : Param::null()});
  call.changes.push_back({"submittal_items", api::RowChange::Kind::insert, {id}});
  // The log entry is built by hand with the caller as creator, matching the row just inserted.
  log(call, {id, project, "open", call.caller.user_id, role}, {.kind = "created"});
  return item_answer(call, id);
}

json::value set_status(Call& call) {
  call.require_signed_in();
  const Item item = item_row(call, call.text("p_id"));
  const std::string target = call.text("p_status");
  const bool resubmission = item.status == "revise" && target == "open";
  // Managers may make any listed move. Anyone else gets through only for revise → open, as a
  // collaborator or as the item's creator. A creator match needs a non-empty created_by equal to
  // the caller.
  const bool manager = access::role_may(item.role, Capability::manageSubmittals);
  const bool may_resubmit = access::role_may(item.role, Capability::collaborateSubmittals) ||
                            (!item.created_by.empty() && item.created_by == call.caller.user_id);
  // For everyone else the manageSubmittals requirement is applied so the refusal carries its
  // permission message.
  if (!manager && !(resubmission && may_resubmit)) {
    Call::require(item.role, Capability::manageSubmittals, "제출물 상태를 바꿀 권한이 없습니다.");
  }
  // The stale check comes after permission and before the table, so a stale caller gets
  // kStaleStatus rather than a transition refusal.
  if (call.text("p_expected") != item.status) Call::refuse(kConflict, api::refusal::kStaleStatus);
  bool allowed = false;
  for (const auto& next : kNext) allowed = allowed || (next.from == item.status && next.to == target);
  if (!allowed) Call::refuse("허용되지 않는 상태 변경입니다: " + item.status + " → " + target);

  if (resubmission) {
    // A new round: the disposition of the last one no longer stands.
    touch(call, item.id, "status = 'open', revision = revision + 1, final_disposition = NULL", {});
    log(call, item, {.kind = "revised", .from = item.status, .to = target});
    notify(call, item, "revised");
  } else {
    touch(call, item.id, "status = $2", {Param::of(target)});
    // Only approved → open counts as reopening here. For example, rejected → closed logs status,
    // and any move to void logs voided.
    const bool reopened = target == "open" && item.status == "approved";
    const std::string kind = target == "void" ? "voided" : reopened ? "reopened" : "status";
    log(call, item, {.kind = kind, .from = item.status, .to = target});
    notify(call, item, kind);
  }
  return item_answer(call, item.id);
}

json::value set_ball(Call& call) {
  call.require_signed_in();
  const Item item = item_row(call, call.text("p_id"));
  Call::require(item.role, Capability::manageSubmittals, "Ball-in-court를 지정할 권한이 없습니다.");
  // A null p_ball clears ball_in_court; membership is checked only for a given user, and only that
  // user is notified.
  const auto ball = call.optional_text("p_ball");
  if (ball && !is_active_member(call.connection, item.project_id, *ball)) {
    Call::refuse("Ball-in-court는 프로젝트의 활성 멤버여야 합니다.");
  }
  touch(call, item.id, "ball_in_court = $2", {Param::optional(ball)});
  log(call, item, {.kind = "ball", .to = ball});
  if (ball) notify_record(call, {RecordKind::submittal, item.id, item.project_id}, "ball", {*ball});
  return item_answer(call, item.id);
}

json::value compile(Call& call) {
  call.require_signed_in();
  const Item item = item_row(call, call.text("p_id"));
  Call::require(item.role, Capability::manageSubmittals, "최종 판정을 내릴 권한이 없습니다.");
  const std::string disposition = call.text("p_disposition");
  // An unknown disposition is refused before the status check, so a bad verdict never reads as a
  // conflict.
  if (!one_of(kDispositions, disposition)) Call::refuse("알 수 없는 판정입니다: " + disposition);
  // Read under the row lock: of two managers compiling at once, or a compile racing a void, the
  // second finds the submittal no longer in review.
  if (item.status != "inReview") Call::refuse(kConflict, api::refusal::kStaleStatus);
  // reviseResubmit maps to revise and rejected to rejected, while both approved and
  // approvedAsNoted become approved; the exact verdict is kept in final_disposition.
  const std::string status = disposition == "reviseResubmit" ? "revise"
                             : disposition == "rejected"     ? "rejected"
                                                             : "approved";
  touch(call, item.id, "status = $2, final_disposition = $3", {Param::of(status), Param::of(disposition)});
  log(call, item, {.kind = "disposition", .to = disposition});
  notify(call, item, "disposition");
  return item_answer(call, item.id);
}

json::value add_reviewer(Call& call) {
  call.require_signed_in();
  const Item item = item_row(call, call.text("p_item"));
  Call::require(item.role, Capability::manageSubmittals, "검토자를 배정할 권한이 없습니다.");
  // Reviewers may be added in any status but closed and void.
  if (item.status == "closed" || item.status == "void") Call::refuse("종결되었거나 취소된 제출물입니다.");
  const std::string reviewer = call.text("p_reviewer");
  if (!is_active_member(call.connection, item.project_id, reviewer)) {
    Call::refuse("검토자는 프로젝트의 활성 멤버여야 합니다.");
  }
  // Only a review without withdrawn_at counts as an existing assignment, so a withdrawn reviewer
  // can be assigned again in a new row.
  const auto already = call.connection.exec(
      "SELECT 1 FROM submittal_reviews WHERE item_id = $1 AND reviewer = $2 AND withdrawn_at IS NULL",
      {Param::of(item.id), Param::of(reviewer)});
  if (!already.empty()) Call::refuse("이미 배정된 검토자입니다.");
  // A null p_sequence becomes 0; any value outside 0–1000 is refused.
  const std::int64_t sequence = call.is_null("p_sequence") ? 0 : call.integer("p_sequence");
  if (sequence < 0 || sequence > 1000) Call::refuse("검토 순서가 올바르지 않습니다.");
  const std::string id = crypto::random_uuid();
  // Every assignment starts with the response pending, which submit_review later replaces.
  call.connection.exec(
      "INSERT INTO submittal_reviews (id, item_id, project_id, reviewer, response, sequence_order, created_at) "
      "VALUES ($1, $2, $3, $4, 'pending', $5, $6)",
      {Param::of(id), Param::of(item.id), Param::of(item.project_id), Param::of(reviewer), Param::of(sequence),
       Param::of(clock::now_iso())});
  call.changes.push_back({"submittal_reviews", api::RowChange::Kind::insert, {id}});
  log(call, item, {.kind = "reviewer", .to = reviewer});
  notify_record(call, {RecordKind::submittal, item.id, item.project_id}, "reviewer", {reviewer});
  return review_answer(call, id);
}

// withdrawn is true whenever withdrawn_at is non-null; a null response reads as pending.
struct Review {
  std::string id;
  Item item;
  std::string reviewer;
  std::string response;
  bool withdrawn = false;
};

// Refuses an unknown review, then loads its item through item_row, which locks the item and
// applies the view check.
Review review_row(Call& call, const std::string& id) {
  const auto found = call.connection.exec(
      "SELECT item_id, reviewer, response, withdrawn_at FROM submittal_reviews WHERE id = $1", {Param::of(id)});
  if (found.empty()) Call::refuse("검토를 찾을 수 없습니다.", api::refusal::kNotMember);
  Review review{id, item_row(call, found.rows[0][0].value_or("")), found.rows[0][1].value_or(""),
                found.rows[0][2].value_or("pending"), found.rows[0][3].has_value()};
  return review;
}

json::value remove_reviewer(Call& call) {
  call.require_signed_in();
  const Review review = review_row(call, call.text("p_review"));
  Call::require(review.item.role, Capability::manageSubmittals, "검토자 배정을 해제할 권한이 없습니다.");
  // A review with an empty reviewer cannot be removed.
  if (review.reviewer.empty()) Call::refuse("외부 의견은 해제할 수 없습니다.");
  // An already withdrawn review answers its row unchanged, with no log, so repeating the call
  // changes nothing.
  if (review.withdrawn) return review_answer(call, review.id);
  if (review.response == "pending") {
    // A pending review carries no answer, so its row is deleted outright.
    call.connection.exec("DELETE FROM submittal_reviews WHERE id = $1", {Param::of(review.id)});
    call.changes.push_back({"submittal_reviews", api::RowChange::Kind::remove, {review.id}});
  } else {
    // An answer is part of the record: it stays, marked withdrawn.
    call.connection.exec("UPDATE submittal_reviews SET withdrawn_at = $2 WHERE id = $1",
                         {Param::of(review.id), Param::of(clock::now_iso())});
    call.changes.push_back({"submittal_reviews", api::RowChange::Kind::update, {review.id}});
  }
  log(call, review.item, {.kind = "reviewerRemoved", .from = review.reviewer});
  // A deleted pending review answers null; a withdrawn answer answers its row.
  return review.response == "pending" ? json::value(nullptr) : review_answer(call, review.id);
}

json::value submit_review(Call& call) {
  call.require_signed_in();
  const Review review = review_row(call, call.text("p_review"));
  // The assigned reviewer may answer their own review while they can still view the project;
  // anyone else needs manageSubmittals.
  const bool own = !review.reviewer.empty() && review.reviewer == call.caller.user_id &&
                   access::role_may(review.item.role, Capability::view);
  if (!own) Call::require(review.item.role, Capability::manageSubmittals, "이 검토에 응답할 권한이 없습니다.");
  // Reviews with an empty reviewer and withdrawn ones take no response from anyone.
  if (review.reviewer.empty() || review.withdrawn) Call::refuse("응답할 수 없는 검토입니다.");
  // A review answered already is refused as stale, so two answers to the same review cannot both
  // land.
  if (review.response != "pending") Call::refuse("conflict: 이미 응답한 검토입니다.", api::refusal::kStaleStatus);
  // Reviews are taken only while the item is open or inReview, so none arrive after compile has
  // set a disposition.
  if (review.item.status != "open" && review.item.status != "inReview") {
    Call::refuse("접수 또는 검토중인 제출물만 검토할 수 있습니다.");
  }
  const std::string response = call.text("p_response");
  if (!one_of(kDispositions, response)) Call::refuse("알 수 없는 검토 결과입니다: " + response);
  const auto comment = trimmed_or_null(call.optional_text("p_comment"));
  if (comment && comment->size() > 20000) Call::refuse("검토 의견이 너무 깁니다.");
  // response = 'pending' in the WHERE repeats that check in SQL.
  call.connection.exec(
      "UPDATE submittal_reviews SET response = $2, comment = $3, responded_at = $4 WHERE id = $1 AND response = "
      "'pending'",
      {Param::of(review.id), Param::of(response), Param::optional(comment), Param::of(clock::now_iso())});
  call.changes.push_back({"submittal_reviews", api::RowChange::Kind::update, {review.id}});
  // status = status changes nothing, but lets touch stamp updated_at and record the item in
  // call.changes alongside the review.
  touch(call, review.item.id, "status = status", {});
  log(call, review.item, {.kind = "review", .to = response});
  notify(call, review.item, "review");
  return review_answer(call, review.id);
}

}  // namespace

// Any stored value outside the eight known statuses, the empty string included, maps to open.
std::string normal_submittal_status(std::string_view status) {
  for (const std::string_view known :
       {"draft", "open", "inReview", "revise", "approved", "rejected", "closed", "void"}) {
    if (status == known) return std::string{known};
  }
  return "open";
}

// Optional arguments carry true; each handler reads only the arguments listed for it here.
void register_submittal_procedures(rpc::Registry& registry) {
  registry.add({"create_submittal",
                {{"p_project", ArgType::uuid},
                 {"p_title", ArgType::text},
                 {"p_spec_section", ArgType::text, true},
                 {"p_type", ArgType::text, true},
                 {"p_discipline", ArgType::text, true},
                 {"p_due", ArgType::text, true},
                 {"p_sheet", ArgType::uuid, true},
                 {"p_page", ArgType::integer, true},
                 {"p_x", ArgType::real, true},
                 {"p_y", ArgType::real, true}},
                create});
  registry.add({"set_submittal_status",
                {{"p_id", ArgType::uuid}, {"p_status", ArgType::text}, {"p_expected", ArgType::text}},
                set_status});
  registry.add({"set_submittal_ball", {{"p_id", ArgType::uuid}, {"p_ball", ArgType::uuid, true}}, set_ball});
  registry.add({"compile_submittal", {{"p_id", ArgType::uuid}, {"p_disposition", ArgType::text}}, compile});
  registry.add({"add_submittal_reviewer",
                {{"p_item", ArgType::uuid}, {"p_reviewer", ArgType::uuid}, {"p_sequence", ArgType::integer, true}},
                add_reviewer});
  registry.add({"remove_submittal_reviewer", {{"p_review", ArgType::uuid}}, remove_reviewer});
  registry.add({"submit_review",
                {{"p_review", ArgType::uuid}, {"p_response", ArgType::text}, {"p_comment", ArgType::text, true}},
                submit_review});
}

}  // namespace veridraft::domain
