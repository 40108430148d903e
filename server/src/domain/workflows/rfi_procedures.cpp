/*
 * Serves the RFI procedures over one call's connection. Each handler checks sign-in, resolves the
 * caller's project role and validates arguments. It then writes rfis (and rfi_attachments),
 * records each touched row in call.changes and logs an rfi_activity entry. Status, answer and ball
 * steps also notify, and every handler answers with the row as stored. Each handler for an
 * existing RFI starts at rfi_row, which locks the row on PostgreSQL and refuses missing and
 * unviewable RFIs alike. The code after each Call::refuse is written as if the refusal ends the
 * call, so no later write runs.
 */
#include "domain/workflows/rfi_procedures.hpp"

#include <boost/json.hpp>

#include <array>
#include <cmath>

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
#include "storage/object_path.hpp"

namespace veridraft::domain {
namespace json = boost::json;
using access::Capability;
using db::Param;
using rpc::ArgType;
using rpc::Call;

namespace {

// One allowed move of the status table, from the stored, normalised status to the requested one;
// set_status accepts a move only when some entry matches both ends.
struct Next {
  std::string_view from;
  std::string_view to;
};

// What managers may move an RFI to; "answered" is reached through answer_rfi only.
constexpr std::array<Next, 9> kNext{{
    {"draft", "open"},
    {"open", "inReview"},
    {"open", "void"},
    {"inReview", "open"},
    {"inReview", "void"},
    {"answered", "closed"},
    {"answered", "open"},
    {"closed", "open"},
}};

// What rfi_row resolves for an existing RFI; rfi_row refuses a missing row before returning, so
// callers always get a filled project_id.
struct RfiRow {
  std::string id;
  std::string project_id;
  std::string status;  // normalised
  std::string role;    // the caller's
};

RfiRow rfi_row(Call& call, const std::string& id) {
  std::string sql = "SELECT project_id, status FROM rfis WHERE id = $1";
  // FOR UPDATE holds the row for the rest of the transaction on PostgreSQL, so the status read
  // here still holds when the caller's update runs; other dialects run the plain select.
  if (call.connection.dialect() == db::Dialect::postgres) sql += " FOR UPDATE";
  const auto found = call.connection.exec(sql, {Param::of(id)});
  RfiRow row;
  row.id = id;
  if (!found.empty()) {
    row.project_id = found.rows[0][0].value_or("");
    // An unknown stored status reads as open, so both the p_expected comparison and the transition
    // check see the normalised form.
    row.status = normal_rfi_status(found.rows[0][1].value_or(""));
    row.role = access::role_in_project(call.connection, call.caller, row.project_id);
  }
  // A missing RFI and one the caller may not view get the same message and code, so the refusal
  // does not show whether the id exists.
  if (found.empty() || !access::role_may(row.role, Capability::view)) {
    Call::refuse("RFI를 찾을 수 없거나 접근 권한이 없습니다.", api::refusal::kNotMember);
  }
  return row;
}

// Re-reads the row through the rfis table of the schema catalog, so the answer carries every
// stored column after the write, not just the values this file supplied.
json::value answer_row(Call& call, const std::string& id) {
  return json::parse(rest::stored_row_json(call.connection, *schema::find_table("rfis"), id));
}

// Appends an rfi_activity entry for this RFI and project by the caller, passing call.changes along
// with it.
void log(Call& call, const RfiRow& rfi, Activity activity) {
  log_activity(call.connection, "rfi_activity", "rfi_id", rfi.id, rfi.project_id, call.caller, activity, call.changes);
}

// with_extras separates create_rfi_v2 from create_rfi: only then are p_priority and the attachment
// read, and the older procedure always stores priority normal.
json::value create(Call& call, bool with_extras) {
  call.require_signed_in();
  const std::string project = call.text("p_project");
  const std::string role = access::role_in_project(call.connection, call.caller, project);
  if (!access::role_may(role, Capability::view)) {
    Call::refuse("프로젝트를 찾을 수 없거나 접근 권한이 없습니다.", api::refusal::kNotMember);
  }
  // Creating takes answerRfis, not manageRfis; the view check before it gives non-members the
  // not-member refusal rather than a permission one.
  Call::require(role, Capability::answerRfis, "RFI를 등록할 권한이 없습니다.");
  const std::string subject = call.text("p_subject");
  check_title(subject);
  const auto due = call.optional_text("p_due");
  if (due) check_due_date(*due);
  const std::string priority = with_extras ? call.optional_text("p_priority").value_or("normal") : "normal";
  check_priority(priority);

  std::optional<std::string> sheet = call.optional_text("p_sheet");
  std::optional<std::string> chain;
  // A given sheet must resolve to a pin in this same project; the pin's chain is stored with the
  // RFI.
  if (sheet) {
    const auto pin = sheet_pin(call.connection, *sheet);
    if (!pin || pin->project_id != project) Call::refuse("이 프로젝트의 도면이 아닙니다.", api::refusal::kNotMember);
    chain = pin->chain_id;
  }
  // The page defaults to 0 when p_page is null and is ignored without a sheet; a negative value,
  // e.g. p_page -1 with a sheet, is refused.
  const std::int64_t page = sheet && !call.is_null("p_page") ? call.integer("p_page") : 0;
  if (page < 0) Call::refuse("페이지 번호가 올바르지 않습니다.");

  const std::string id = crypto::random_uuid();
  const std::string now = clock::now_iso();
  // The number counts per project, taken from next_record_number before the insert.
  const std::int64_t number = next_record_number(call.connection, "rfis", project);
  // The RFI always starts open. $10 fills both created_at and updated_at. page_index, pin_x and
  // pin_y stay null unless a sheet was given, and the coordinates come from pin_coordinate.
  call.connection.exec(
      "INSERT INTO rfis (id, project_id, number, subject, question, status, priority, discipline, due_date, "
      "created_by, created_at, updated_at, chain_id, sheet_id, page_index, pin_x, pin_y) VALUES ($1, $2, $3, $4, $5, "
      "'open', $6, $7, $8, $9, $10, $10, $11, $12, $13, $14, $15)",
      {Param::of(id), Param::of(project), Param::of(number), Param::of(trimmed(subject)),
       Param::optional(trimmed_or_null(call.optional_text("p_question"))), Param::of(priority),
       Param::optional(trimmed_or_null(call.optional_text("p_discipline"))), Param::optional(due),
       Param::of(call.caller.user_id), Param::of(now), Param::optional(chain), Param::optional(sheet),
       sheet ? Param::of(page) : Param::null(),
       sheet ? Param{Param::Kind::real, pin_coordinate(call, "p_x")} : Param::null(),
       sheet ? Param{Param::Kind::real, pin_coordinate(call, "p_y")} : Param::null()});
  call.changes.push_back({"rfis", api::RowChange::Kind::insert, {id}});
  // Built by hand rather than re-read, since the row was just inserted as open and the caller's
  // role is already known.
  const RfiRow rfi{id, project, "open", role};
  log(call, rfi, {.kind = "created"});

  const auto attachment = with_extras ? call.optional_text("p_attach_path") : std::nullopt;
  if (attachment) {
    // Only an object of this project's RFI files: the row must never point at a drawing.
    const std::string folder = project + "/rfi_";
    // rfind at position 0 is a prefix test: for project p1, p1/rfi_x/a.pdf passes it while
    // p1/sheets/a.pdf is refused; object_path_problem then vets the path itself.
    if (attachment->rfind(folder, 0) != 0 || storage::object_path_problem(*attachment)) {
      Call::refuse("첨부 파일 경로가 올바르지 않습니다.");
    }
    const std::string attachment_id = crypto::random_uuid();
    // The caption defaults to an empty string when p_attach_caption is absent.
    call.connection.exec(
        "INSERT INTO rfi_attachments (id, rfi_id, project_id, storage_path, caption, created_at) VALUES ($1, $2, $3, "
        "$4, $5, $6)",
        {Param::of(attachment_id), Param::of(id), Param::of(project), Param::of(*attachment),
         Param::of(call.optional_text("p_attach_caption").value_or("")), Param::of(now)});
    call.changes.push_back({"rfi_attachments", api::RowChange::Kind::insert, {attachment_id}});
  }
  return answer_row(call, id);
}

// Order matters: the role, then the p_expected comparison against the locked status, then the
// table, so a stale caller gets kStaleStatus rather than a transition refusal.
json::value set_status(Call& call) {
  call.require_signed_in();
  const RfiRow rfi = rfi_row(call, call.text("p_id"));
  Call::require(rfi.role, Capability::manageRfis, "RFI 상태를 바꿀 권한이 없습니다.");
  const std::string target = call.text("p_status");
  if (call.text("p_expected") != rfi.status) {
    Call::refuse("conflict: RFI 상태가 이미 변경되었습니다. 새로고침 후 다시 시도하세요.", api::refusal::kStaleStatus);
  }
  bool allowed = false;
  // Scans every entry; a move is allowed when any one matches both from and to.
  for (const auto& next : kNext) allowed = allowed || (next.from == rfi.status && next.to == target);
  if (!allowed) Call::refuse("허용되지 않는 상태 변경입니다: " + rfi.status + " → " + target);
  call.connection.exec("UPDATE rfis SET status = $2, updated_at = $3 WHERE id = $1",
                       {Param::of(rfi.id), Param::of(target), Param::of(clock::now_iso())});
  call.changes.push_back({"rfis", api::RowChange::Kind::update, {rfi.id}});
  // Reopening means reaching open from answered or closed. For example, answered → open logs and
  // notifies reopened, inReview → open logs status, and any move to void logs voided.
  const bool reopened = target == "open" && (rfi.status == "answered" || rfi.status == "closed");
  const std::string kind = target == "void" ? "voided" : reopened ? "reopened" : "status";
  log(call, rfi, {.kind = kind, .from = rfi.status, .to = target});
  notify_record(call, {RecordKind::rfi, rfi.id, rfi.project_id}, kind == "status" ? "status" : kind,
                record_audience(call, RecordKind::rfi, rfi.id));
  return answer_row(call, rfi.id);
}

json::value answer(Call& call) {
  call.require_signed_in();
  const RfiRow rfi = rfi_row(call, call.text("p_id"));
  Call::require(rfi.role, Capability::answerRfis, "RFI에 회신할 권한이 없습니다.");
  // The answer is trimmed first, so whitespace alone counts as empty; the 20000 limit is on the
  // trimmed string's size.
  const std::string text = trimmed(call.text("p_answer"));
  if (text.empty()) Call::refuse("회신 내용을 입력하세요.");
  if (text.size() > 20000) Call::refuse("회신이 너무 깁니다.");
  // Only an open or inReview RFI can be answered; a second answer to an answered RFI is refused
  // here.
  if (rfi.status != "open" && rfi.status != "inReview") Call::refuse("접수 또는 검토중인 RFI에만 회신할 수 있습니다.");
  const std::string now = clock::now_iso();
  // $4 gives answered_at and updated_at one timestamp; this is the only path into answered, which
  // the status table never offers.
  call.connection.exec(
      "UPDATE rfis SET answer = $2, answered_by = $3, answered_at = $4, status = 'answered', updated_at = $4 "
      "WHERE id = $1",
      {Param::of(rfi.id), Param::of(text), Param::of(call.caller.user_id), Param::of(now)});
  call.changes.push_back({"rfis", api::RowChange::Kind::update, {rfi.id}});
  log(call, rfi, {.kind = "answered", .from = rfi.status, .to = "answered"});
  notify_record(call, {RecordKind::rfi, rfi.id, rfi.project_id}, "answered",
                record_audience(call, RecordKind::rfi, rfi.id));
  return answer_row(call, rfi.id);
}

// A null p_ball clears ball_in_court. Membership is checked only for a given user, and only that
// user is notified.
json::value set_ball(Call& call) {
  call.require_signed_in();
  const RfiRow rfi = rfi_row(call, call.text("p_id"));
  Call::require(rfi.role, Capability::manageRfis, "Ball-in-court를 지정할 권한이 없습니다.");
  const auto ball = call.optional_text("p_ball");
  if (ball && !is_active_member(call.connection, rfi.project_id, *ball)) {
    Call::refuse("Ball-in-court는 프로젝트의 활성 멤버여야 합니다.");
  }
  call.connection.exec("UPDATE rfis SET ball_in_court = $2, updated_at = $3 WHERE id = $1",
                       {Param::of(rfi.id), Param::optional(ball), Param::of(clock::now_iso())});
  call.changes.push_back({"rfis", api::RowChange::Kind::update, {rfi.id}});
  log(call, rfi, {.kind = "ball", .to = ball});
  if (ball) notify_record(call, {RecordKind::rfi, rfi.id, rfi.project_id}, "ball", {*ball});
  return answer_row(call, rfi.id);
}

// Optional arguments carry true; the three appended under with_extras are what only create_rfi_v2
// accepts.
std::vector<rpc::Arg> create_args(bool with_extras) {
  std::vector<rpc::Arg> args{
      {"p_project", ArgType::uuid},          {"p_subject", ArgType::text},   {"p_question", ArgType::text, true},
      {"p_discipline", ArgType::text, true}, {"p_due", ArgType::text, true}, {"p_sheet", ArgType::uuid, true},
      {"p_page", ArgType::integer, true},    {"p_x", ArgType::real, true},   {"p_y", ArgType::real, true}};
  if (with_extras) {
    args.push_back({"p_priority", ArgType::text, true});
    args.push_back({"p_attach_path", ArgType::text, true});
    args.push_back({"p_attach_caption", ArgType::text, true});
  }
  return args;
}

}  // namespace

// Any stored value outside the six known statuses, the empty string included, maps to open.
std::string normal_rfi_status(std::string_view status) {
  for (const std::string_view known : {"draft", "open", "inReview", "answered", "closed", "void"}) {
    if (status == known) return std::string{known};
  }
  return "open";
}

// Both create procedures share create and differ only in with_extras and the argument list it
// builds.
void register_rfi_procedures(rpc::Registry& registry) {
  registry.add({"create_rfi_v2", create_args(true), [](Call& call) { return create(call, true); }});
  registry.add({"create_rfi", create_args(false), [](Call& call) { return create(call, false); }});
  registry.add({"set_rfi_status",
                {{"p_id", ArgType::uuid}, {"p_status", ArgType::text}, {"p_expected", ArgType::text}},
                set_status});
  registry.add({"answer_rfi", {{"p_id", ArgType::uuid}, {"p_answer", ArgType::text}}, answer});
  registry.add({"set_rfi_ball", {{"p_id", ArgType::uuid}, {"p_ball", ArgType::uuid, true}}, set_ball});
}

}  // namespace veridraft::domain
