/*
 * Registers the RPC procedures for issue rows: creating one pinned to a sheet, creating one from
 * an answered RFI, moving its status and assigning it. Both create paths go through insert_issue,
 * which validates the shared fields and inserts the row as open with recheck_round 0. It also logs
 * the activity and notifies a new assignee. Status and assignment load the row through issue_row,
 * which locks it on Postgres and normalises its status before any check. Each handler appends its
 * writes to call.changes and answers the stored row.
 */
#include "domain/workflows/issue_procedures.hpp"

#include <boost/json.hpp>

#include <array>
#include <cmath>

#include "access/capabilities.hpp"
#include "access/project_role.hpp"
#include "api/api_error.hpp"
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

struct Transition {
  std::string_view from;
  std::string_view to;
  std::string_view kind;  // the activity kind it logs
};

// The allowed moves with the activity kind each logs. ready→open is a failed recheck that raises
// recheck_round; closed→open logs reopened.
constexpr std::array<Transition, 6> kTransitions{{
    {"open", "inProgress", "status"},
    {"inProgress", "ready", "status"},
    {"ready", "closed", "status"},
    {"ready", "inProgress", "status"},
    {"ready", "open", "recheckFail"},
    {"closed", "open", "reopened"},
}};

struct IssueRow {
  std::string id;
  std::string project_id;
  std::string status;  // normalised
  std::int64_t recheck_round = 0;
  std::string role;  // the caller's
};

// The item and the caller's role; an item of a project the caller cannot see looks like a missing one.
IssueRow issue_row(Call& call, const std::string& id) {
  // On Postgres the row stays locked until the transaction ends, so a concurrent status change
  // waits and then sees the new status.
  std::string sql = "SELECT project_id, status, recheck_round FROM issues WHERE id = $1";
  if (call.connection.dialect() == db::Dialect::postgres) sql += " FOR UPDATE";
  const auto found = call.connection.exec(sql, {Param::of(id)});
  IssueRow row;
  row.id = id;
  if (!found.empty()) {
    row.project_id = found.rows[0][0].value_or("");
    // Stored statuses outside the four known ones are read as open, so moves from open apply to
    // them.
    row.status = normal_issue_status(found.rows[0][1].value_or(""));
    row.recheck_round = db::to_integer(found.rows[0][2]);
    row.role = access::role_in_project(call.connection, call.caller, row.project_id);
  }
  if (found.empty() || !access::role_may(row.role, Capability::view)) {
    Call::refuse("검측 항목을 찾을 수 없거나 접근 권한이 없습니다.", api::refusal::kNotMember);
  }
  return row;
}

json::value answer_row(Call& call, const std::string& id) {
  return json::parse(rest::stored_row_json(call.connection, *schema::find_table("issues"), id));
}

// A null assignee passes. A set one must be an active member of the project.
void check_assignee(Call& call, const std::string& project_id, const std::optional<std::string>& assignee) {
  if (assignee && !is_active_member(call.connection, project_id, *assignee)) {
    Call::refuse("담당자는 프로젝트의 활성 멤버여야 합니다.");
  }
}

// The pin of a new issue. x and y stay text and are sent as real parameters; source_rfi is set
// only on the RFI path.
struct NewIssue {
  std::string project_id;
  std::string chain_id;
  std::string sheet_id;
  std::int64_t page = 0;
  std::string x;
  std::string y;
  std::optional<std::string> source_rfi;
};

// Inserts the item from the call's title, description, priority, assignee and due date.
std::string insert_issue(Call& call, const NewIssue& pin) {
  const std::string title = call.text("p_title");
  check_title(title);
  const std::string priority = call.optional_text("p_priority").value_or("normal");
  check_priority(priority);
  const auto due = call.optional_text("p_due");
  if (due) check_due_date(*due);
  const auto assignee = call.optional_text("p_assignee");
  check_assignee(call, pin.project_id, assignee);
  const auto description = call.optional_text("p_desc");

  const std::string id = crypto::random_uuid();
  const std::string now = clock::now_iso();
  const std::int64_t number = next_record_number(call.connection, "issues", pin.project_id);
  // Trims spaces, tabs, CR and LF at both ends; all-blank text becomes empty.
  const auto trim = [](std::string text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    return first == std::string::npos ? std::string{}
                                      : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  };
  // Status starts as open and recheck_round as 0, and created_at and updated_at share $10. A given
  // description is trimmed; a null one stays null.
  call.connection.exec(
      "INSERT INTO issues (id, project_id, number, title, description, status, priority, assignee, due_date, "
      "created_by, created_at, updated_at, chain_id, sheet_id, page_index, pin_x, pin_y, recheck_round, "
      "source_rfi_id) VALUES ($1, $2, $3, $4, $5, 'open', $6, $7, $8, $9, $10, $10, $11, $12, $13, $14, $15, 0, $16)",
      {Param::of(id), Param::of(pin.project_id), Param::of(number), Param::of(trim(title)),
       description ? Param::of(trim(*description)) : Param::null(), Param::of(priority), Param::optional(assignee),
       Param::optional(due), Param::of(call.caller.user_id), Param::of(now), Param::of(pin.chain_id),
       Param::of(pin.sheet_id), Param::of(pin.page), Param{Param::Kind::real, pin.x}, Param{Param::Kind::real, pin.y},
       Param::optional(pin.source_rfi)});
  call.changes.push_back({"issues", api::RowChange::Kind::insert, {id}});
  // Logs created before any assignee entry, so the activity reads creation first.
  log_activity(call.connection, "issue_activity", "issue_id", id, pin.project_id, call.caller, {.kind = "created"},
               call.changes);
  if (assignee) {
    log_activity(call.connection, "issue_activity", "issue_id", id, pin.project_id, call.caller,
                 {.kind = "assignee", .to = assignee}, call.changes);
    // At creation only the assignee is notified.
    notify_record(call, {RecordKind::issue, id, pin.project_id}, "assignee", {*assignee});
  }
  return id;
}

json::value create_issue(Call& call) {
  call.require_signed_in();
  const std::string sheet = call.text("p_sheet");
  // sheet_pin gives the sheet's project and chain. A missing sheet and an unviewable one refuse
  // alike.
  const auto pin = sheet_pin(call.connection, sheet);
  const std::string role = pin ? access::role_in_project(call.connection, call.caller, pin->project_id) : "";
  if (!pin || !access::role_may(role, Capability::view)) {
    Call::refuse("도면을 찾을 수 없거나 접근 권한이 없습니다.", api::refusal::kNotMember);
  }
  Call::require(role, Capability::manageIssues, "검측 항목을 등록할 권한이 없습니다.");
  const std::int64_t page = call.integer("p_page");
  // Page 0 is accepted; negative pages are refused.
  if (page < 0) Call::refuse("페이지 번호가 올바르지 않습니다.");
  const std::string id = insert_issue(
      call,
      {pin->project_id, pin->chain_id, sheet, page, pin_coordinate(call, "p_x"), pin_coordinate(call, "p_y"), {}});
  return answer_row(call, id);
}

json::value set_issue_status(Call& call) {
  call.require_signed_in();
  const IssueRow issue = issue_row(call, call.text("p_id"));
  const std::string target = call.text("p_status");
  const std::string expected = call.text("p_expected");
  const Transition* move = nullptr;
  for (const auto& t : kTransitions) {
    if (t.from == issue.status && t.to == target) move = &t;
  }
  // A reviewer decides re-inspections only; editors move any status.
  const bool decides = issue.status == "ready" && access::role_may(issue.role, Capability::inspectIssues);
  // Example: a reviewer with inspectIssues but without manageIssues may move ready to closed,
  // inProgress or open, but is refused on open→inProgress.
  if (!decides) Call::require(issue.role, Capability::manageIssues, "검측 상태를 바꿀 권한이 없습니다.");
  // Rights are checked before staleness, and staleness before the transition table, so a stale
  // caller sees the conflict refusal even for a disallowed move.
  if (expected != issue.status) {
    Call::refuse("conflict: 검측 상태가 이미 변경되었습니다. 새로고침 후 다시 시도하세요.", api::refusal::kStaleStatus);
  }
  if (!move) Call::refuse("허용되지 않는 상태 변경입니다: " + issue.status + " → " + target);

  const std::string now = clock::now_iso();
  std::int64_t round = issue.recheck_round;
  // Example: recheck_round 2 with ready→open gives round 3, which is stored and logged as the
  // activity's to value.
  if (move->kind == "recheckFail") ++round;
  call.connection.exec("UPDATE issues SET status = $2, recheck_round = $3, updated_at = $4 WHERE id = $1",
                       {Param::of(issue.id), Param::of(target), Param::of(round), Param::of(now)});
  call.changes.push_back({"issues", api::RowChange::Kind::update, {issue.id}});
  Activity activity{.kind = std::string{move->kind}, .from = issue.status, .to = target};
  if (move->kind == "recheckFail") activity.to = std::to_string(round);
  log_activity(call.connection, "issue_activity", "issue_id", issue.id, issue.project_id, call.caller, activity,
               call.changes);
  // record_audience chooses who is notified; a reopened move notifies as reopened, every other
  // move as status.
  notify_record(call, {RecordKind::issue, issue.id, issue.project_id}, move->kind == "reopened" ? "reopened" : "status",
                record_audience(call, RecordKind::issue, issue.id));
  return answer_row(call, issue.id);
}

json::value assign_issue(Call& call) {
  call.require_signed_in();
  const IssueRow issue = issue_row(call, call.text("p_id"));
  Call::require(issue.role, Capability::manageIssues, "담당자를 지정할 권한이 없습니다.");
  // A null p_assignee clears the assignee. The change is still logged, but nobody is notified.
  const auto assignee = call.optional_text("p_assignee");
  check_assignee(call, issue.project_id, assignee);
  call.connection.exec("UPDATE issues SET assignee = $2, updated_at = $3 WHERE id = $1",
                       {Param::of(issue.id), Param::optional(assignee), Param::of(clock::now_iso())});
  call.changes.push_back({"issues", api::RowChange::Kind::update, {issue.id}});
  log_activity(call.connection, "issue_activity", "issue_id", issue.id, issue.project_id, call.caller,
               {.kind = "assignee", .to = assignee}, call.changes);
  if (assignee) notify_record(call, {RecordKind::issue, issue.id, issue.project_id}, "assignee", {*assignee});
  return answer_row(call, issue.id);
}

json::value create_issue_from_rfi(Call& call) {
  call.require_signed_in();
  const std::string rfi = call.text("p_rfi");
  std::string sql = "SELECT project_id, status, chain_id, sheet_id, page_index, pin_x, pin_y FROM rfis WHERE id = $1";
  // Locks the RFI on Postgres, so two conversions of one RFI run one after the other through the
  // duplicate check below.
  if (call.connection.dialect() == db::Dialect::postgres) sql += " FOR UPDATE";
  const auto found = call.connection.exec(sql, {Param::of(rfi)});
  const std::string project = found.empty() ? "" : found.rows[0][0].value_or("");
  const std::string role = found.empty() ? "" : access::role_in_project(call.connection, call.caller, project);
  if (!access::role_may(role, Capability::view)) {
    Call::refuse("RFI를 찾을 수 없거나 접근 권한이 없습니다.", api::refusal::kNotMember);
  }
  // Both rights are required: one to link the RFI and one to create the issue.
  Call::require(role, Capability::manageRfis, "RFI를 검측으로 연계할 권한이 없습니다.");
  Call::require(role, Capability::manageIssues, "검측 항목을 등록할 권한이 없습니다.");
  const auto& row = found.rows[0];
  if (row[1].value_or("") != "answered") Call::refuse("공식 회신이 완료된 RFI만 검측으로 연계할 수 있습니다.");
  // chain_id and sheet_id are both required. A null page reads through to_integer, and null
  // coordinates default to "0".
  if (!row[2] || !row[3]) Call::refuse("도면 핀이 연결된 RFI만 검측으로 연계할 수 있습니다.");
  // Only one issue per RFI. A second attempt refuses with HTTP conflict and code 23505, naming
  // uq_issues_source_rfi, in the shape of a unique-key violation.
  if (!call.connection.exec("SELECT 1 FROM issues WHERE source_rfi_id = $1", {Param::of(rfi)}).empty()) {
    throw api::ApiError(http::Status::conflict, "23505", "이미 검측으로 연계된 RFI입니다.", "uq_issues_source_rfi");
  }
  const std::string id = insert_issue(
      call, {project, *row[2], *row[3], db::to_integer(row[4]), row[5].value_or("0"), row[6].value_or("0"), rfi});
  return answer_row(call, id);
}

}  // namespace

// Matching is case sensitive, and anything outside the four known statuses becomes open; e.g.
// "Closed" becomes open.
std::string normal_issue_status(std::string_view status) {
  for (const std::string_view known : {"open", "inProgress", "ready", "closed"}) {
    if (status == known) return std::string{known};
  }
  return "open";
}

// Each entry pairs a procedure name with its argument list and handler; arguments marked true are
// optional.
void register_issue_procedures(rpc::Registry& registry) {
  registry.add({"create_issue",
                {{"p_sheet", ArgType::uuid},
                 {"p_page", ArgType::integer},
                 {"p_x", ArgType::real},
                 {"p_y", ArgType::real},
                 {"p_title", ArgType::text},
                 {"p_desc", ArgType::text, true},
                 {"p_priority", ArgType::text, true},
                 {"p_assignee", ArgType::uuid, true},
                 {"p_due", ArgType::text, true}},
                create_issue});
  registry.add({"set_issue_status",
                {{"p_id", ArgType::uuid}, {"p_status", ArgType::text}, {"p_expected", ArgType::text}},
                set_issue_status});
  registry.add({"assign_issue", {{"p_id", ArgType::uuid}, {"p_assignee", ArgType::uuid, true}}, assign_issue});
  registry.add({"create_issue_from_rfi",
                {{"p_rfi", ArgType::uuid},
                 {"p_title", ArgType::text},
                 {"p_desc", ArgType::text, true},
                 {"p_priority", ArgType::text, true},
                 {"p_assignee", ArgType::uuid, true},
                 {"p_due", ArgType::text, true}},
                create_issue_from_rfi});
}

}  // namespace veridraft::domain
