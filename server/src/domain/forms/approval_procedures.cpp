/*
 * Runs the approval procedures for a drawing sheet: creating a line of ordered steps, reading the
 * sheet's latest line, signing the current step, resetting a line, and applying a finished result
 * to markups. A line holds its status and current_step; its steps are numbered from 0, and each
 * names one assignee. Signing and applying go through read_line, which locks the row on
 * PostgreSQL, and then require_latest; resetting uses read_line only. Each assignee is notified
 * when their step comes up, and each handler appends its row changes to call.changes.
 */
#include "domain/forms/approval_procedures.hpp"

#include <boost/json.hpp>

#include <optional>

#include "access/capabilities.hpp"
#include "access/project_role.hpp"
#include "api/refusal.hpp"
#include "clock/iso_time.hpp"
#include "crypto/tokens.hpp"
#include "domain/markups/markup_access.hpp"
#include "domain/markups/markup_procedures.hpp"
#include "domain/notify/notifications.hpp"
#include "domain/workflows/workflow_fields.hpp"

namespace veridraft::domain {
namespace json = boost::json;
using access::Capability;
using db::Param;
using rpc::ArgType;
using rpc::Call;

namespace {

// A line has at most 10 steps; step roles and line titles are limited to 200 bytes.
constexpr std::size_t kMaxSteps = 10;
constexpr std::size_t kMaxText = 200;

struct Line {
  std::string id;
  std::string project_id;
  std::string sheet_id;
  std::string title;
  std::string status;
  std::int64_t current_step = 0;
  std::string created_by;
  std::string role;  // the caller's, in the project
};

Line read_line(Call& call, const std::string& id) {
  std::string sql =
      "SELECT project_id, sheet_id, title, status, current_step, created_by FROM approval_lines WHERE id = $1";
  // On PostgreSQL the line row stays locked for the rest of the transaction, so two signers of the
  // same line are handled one after the other. Other dialects read it without a lock.
  if (call.connection.dialect() == db::Dialect::postgres) sql += " FOR UPDATE";
  const auto found = call.connection.exec(sql, {Param::of(id)});
  Line line;
  if (!found.empty()) {
    const auto& row = found.rows[0];
    line = {id,
            row[0].value_or(""),
            row[1].value_or(""),
            row[2].value_or(""),
            row[3].value_or(""),
            db::to_integer(row[4]),
            row[5].value_or(""),
            ""};
    // role stays empty when no row is found.
    line.role = access::role_in_project(call.connection, call.caller, line.project_id);
  }
  // A missing line and a line the caller may not view get the same refusal.
  if (found.empty() || !access::role_may(line.role, Capability::view)) {
    Call::refuse("결재선을 찾을 수 없거나 접근 권한이 없습니다.", api::refusal::kNotMember);
  }
  return line;
}

// The sheet's latest line: a reset or a new line supersedes the earlier ones, which stay only as a record.
std::optional<std::string> latest_line_id(Call& call, const std::string& sheet_id) {
  // id DESC breaks ties between lines created at the same timestamp.
  const auto found = call.connection.exec(
      "SELECT id FROM approval_lines WHERE sheet_id = $1 ORDER BY created_at DESC, id DESC LIMIT 1",
      {Param::of(sheet_id)});
  if (found.empty()) return std::nullopt;
  return found.rows[0][0];
}

// A caller still showing a superseded line is told so, rather than signing or applying a record.
void require_latest(Call& call, const Line& line) {
  if (latest_line_id(call, line.sheet_id) != line.id) {
    Call::refuse("결재선이 초기화되었거나 새 결재선으로 바뀌었습니다. 최신 결재선을 확인하세요.",
                 api::refusal::kStaleStatus);
  }
}

json::value line_json(Call& call, const std::string& id) {
  const auto line = call.connection.exec(
      "SELECT id, project_id, sheet_id, title, status, current_step, created_by, created_at FROM approval_lines "
      "WHERE id = $1",
      {Param::of(id)});
  // A missing line gives JSON null, and null cells become JSON null through text.
  if (line.empty()) return nullptr;
  const auto& row = line.rows[0];
  const auto text = [](const std::optional<std::string>& cell) -> json::value {
    return cell ? json::value(*cell) : json::value(nullptr);
  };
  json::array steps;
  const auto found = call.connection.exec(
      "SELECT step_order, role, assignee, status, signed_at, signed_by, comment FROM approval_steps "
      "WHERE line_id = $1 ORDER BY step_order",
      {Param::of(id)});
  for (const auto& step : found.rows) {
    steps.push_back(json::object{{"order", db::to_integer(step[0])},
                                 {"role", text(step[1])},
                                 {"assignee", text(step[2])},
                                 {"status", text(step[3])},
                                 {"signed_at", text(step[4])},
                                 {"signed_by", text(step[5])},
                                 {"comment", text(step[6])}});
  }
  return json::object{
      {"id", text(row[0])},         {"project_id", text(row[1])}, {"sheet_id", text(row[2])},
      {"title", text(row[3])},      {"status", text(row[4])},     {"current_step", db::to_integer(row[5])},
      {"created_by", text(row[6])}, {"created_at", text(row[7])}, {"steps", std::move(steps)}};
}

struct StepPlan {
  std::string role;
  std::string assignee;
};

// The signer of the given step hears that it is their turn.
void notify_turn(Call& call, const Line& line, const std::string& assignee) {
  NotificationEvent event{.kind = "review",
                          .actor = call.caller.user_id,
                          .target = {.project_id = line.project_id, .sheet_id = line.sheet_id},
                          .recipients = {assignee}};
  if (auto change = create_notifications(call.connection, event)) call.changes.push_back(std::move(*change));
}

std::string insert_line(Call& call, const std::string& project_id, const std::string& sheet_id,
                        const std::string& title, const std::vector<StepPlan>& steps) {
  const std::string id = crypto::random_uuid();
  const std::string now = clock::now_iso();
  call.connection.exec(
      "INSERT INTO approval_lines (id, project_id, sheet_id, title, status, current_step, created_by, created_at, "
      "updated_at) VALUES ($1, $2, $3, $4, 'in-progress', 0, $5, $6, $6)",
      {Param::of(id), Param::of(project_id), Param::of(sheet_id), Param::of(title), Param::of(call.caller.user_id),
       Param::of(now)});
  // Steps are stored in the given order as step_order 0, 1, 2 and so on, and all start pending.
  for (std::size_t order = 0; order < steps.size(); ++order) {
    call.connection.exec(
        "INSERT INTO approval_steps (id, line_id, project_id, step_order, role, assignee, status) "
        "VALUES ($1, $2, $3, $4, $5, $6, 'pending')",
        {Param::of(crypto::random_uuid()), Param::of(id), Param::of(project_id),
         Param::of(static_cast<std::int64_t>(order)), Param::of(steps[order].role), Param::of(steps[order].assignee)});
  }
  call.changes.push_back({"approval_lines", api::RowChange::Kind::insert, {id}});
  // The caller's role is left empty here because notify_turn uses only the project and the sheet.
  const Line line{id, project_id, sheet_id, title, "in-progress", 0, call.caller.user_id, ""};
  // steps.front() needs at least one step; create_line and reset_line both refuse an empty list
  // before calling this.
  notify_turn(call, line, steps.front().assignee);
  return id;
}

json::value create_line(Call& call) {
  call.require_signed_in();
  // sheet_facts supplies the sheet's id, its project and the caller's role there.
  const auto facts = sheet_facts(call, call.text("p_sheet"));
  Call::require(facts.role, Capability::reviewMarkups, "결재선을 만들 권한이 없습니다.");
  std::string title = trimmed(call.text("p_title"));
  // A blank title gets a default; the 200 limit below counts bytes, not characters.
  if (title.empty()) title = "도면 승인";
  if (title.size() > kMaxText) Call::refuse("결재선 제목이 너무 깁니다.");
  const auto& given = call.json("p_steps");
  if (!given.is_array() || given.as_array().empty() || given.as_array().size() > kMaxSteps) {
    Call::refuse("결재 단계는 1개에서 10개까지 지정할 수 있습니다.");
  }
  std::vector<StepPlan> steps;
  for (const auto& item : given.as_array()) {
    const auto* object = item.if_object();
    const auto* role = object ? object->if_contains("role") : nullptr;
    const auto* assignee = object ? object->if_contains("assignee") : nullptr;
    // A non-object item or a non-string field yields empty strings, which the checks below refuse.
    StepPlan step{role && role->is_string() ? trimmed(std::string{role->as_string()}) : "",
                  assignee && assignee->is_string() ? std::string{assignee->as_string()} : ""};
    if (step.role.empty() || step.role.size() > kMaxText) Call::refuse("결재 단계의 역할을 입력하세요.");
    // A Caller built for the assignee lets role_in_project check them; every step's assignee must
    // be able to view the project.
    const api::Caller signer{.role = api::Role::authenticated, .user_id = step.assignee};
    if (step.assignee.empty() ||
        !access::role_may(access::role_in_project(call.connection, signer, facts.project_id), Capability::view)) {
      Call::refuse("결재자는 이 프로젝트의 멤버여야 합니다.", api::refusal::kNotMember);
    }
    steps.push_back(std::move(step));
  }
  return line_json(call, insert_line(call, facts.project_id, facts.id, title, steps));
}

json::value latest_line(Call& call) {
  const auto facts = sheet_facts(call, call.text("p_sheet"));
  const auto id = latest_line_id(call, facts.id);
  return id ? line_json(call, *id) : json::value(nullptr);
}

json::value sign_step(Call& call) {
  call.require_signed_in();
  const Line line = read_line(call, call.text("p_line"));
  const bool approve = call.boolean("p_approve");
  const std::int64_t order = call.integer("p_step");
  // The checks run in this order: the line is the latest, it is still in progress, the step is
  // current, the step is pending, and the caller is its assignee.
  require_latest(call, line);
  if (line.status != "in-progress") {
    Call::refuse(approve ? "이미 종료된 결재선은 승인할 수 없습니다." : "이미 종료된 결재선은 반려할 수 없습니다.");
  }
  if (order != line.current_step) {
    Call::refuse(approve ? "현재 결재 차례인 단계만 승인할 수 있습니다."
                         : "현재 결재 차례인 단계만 반려할 수 있습니다.");
  }
  const auto step = call.connection.exec(
      "SELECT assignee FROM approval_steps WHERE line_id = $1 AND step_order = $2 AND status = 'pending'",
      {Param::of(line.id), Param::of(order)});
  if (step.empty()) Call::refuse("현재 결재 차례인 단계만 승인할 수 있습니다.");
  if (step.rows[0][0].value_or("") != call.caller.user_id) {
    Call::forbid("이 단계의 결재자만 결재할 수 있습니다.", api::refusal::kMissingCapability);
  }
  const std::string comment = trimmed(call.optional_text("p_comment").value_or(""));
  // The 2000 limit counts bytes of the trimmed comment.
  if (comment.size() > 2000) Call::refuse("의견이 너무 깁니다.");
  // A rejection needs a reason; an approval may have none, which is stored as NULL.
  if (!approve && comment.empty()) Call::refuse("반려 시에는 반려 사유(의견)를 반드시 입력해야 합니다.");
  const std::string now = clock::now_iso();
  call.connection.exec(
      "UPDATE approval_steps SET status = $3, signed_at = $4, signed_by = $5, comment = $6 "
      "WHERE line_id = $1 AND step_order = $2",
      {Param::of(line.id), Param::of(order), Param::of(approve ? "approved" : "rejected"), Param::of(now),
       Param::of(call.caller.user_id), comment.empty() ? Param::null() : Param::of(comment)});
  const auto count =
      call.connection.exec("SELECT count(*) FROM approval_steps WHERE line_id = $1", {Param::of(line.id)});
  // With 3 steps, signing order 2 gives 3 >= 3, so it is the last; signing order 1 gives 2, and
  // the line moves on.
  const bool last = order + 1 >= db::to_integer(count.rows.at(0).at(0));
  if (!approve) {
    // A rejection ends the line: every later step still pending becomes skipped.
    call.connection.exec("UPDATE approval_steps SET status = 'skipped' WHERE line_id = $1 AND status = 'pending'",
                         {Param::of(line.id)});
    call.connection.exec("UPDATE approval_lines SET status = 'rejected', updated_at = $2 WHERE id = $1",
                         {Param::of(line.id), Param::of(now)});
  } else if (last) {
    call.connection.exec("UPDATE approval_lines SET status = 'approved', updated_at = $2 WHERE id = $1",
                         {Param::of(line.id), Param::of(now)});
  } else {
    call.connection.exec("UPDATE approval_lines SET current_step = $2, updated_at = $3 WHERE id = $1",
                         {Param::of(line.id), Param::of(order + 1), Param::of(now)});
    // Moves current_step on, then notifies the next step's assignee.
    const auto next = call.connection.exec("SELECT assignee FROM approval_steps WHERE line_id = $1 AND step_order = $2",
                                           {Param::of(line.id), Param::of(order + 1)});
    if (!next.empty()) notify_turn(call, line, next.rows[0][0].value_or(""));
  }
  // Every outcome reports one update of the line.
  call.changes.push_back({"approval_lines", api::RowChange::Kind::update, {line.id}});
  return line_json(call, line.id);
}

json::value reset_line(Call& call) {
  call.require_signed_in();
  const Line line = read_line(call, call.text("p_line"));
  // Only the creator may reset, and only while still holding the reviewMarkups capability in the
  // project.
  if (line.created_by != call.caller.user_id || !access::role_may(line.role, Capability::reviewMarkups)) {
    Call::forbid("결재선을 만든 사람만 초기화할 수 있습니다.", api::refusal::kMissingCapability);
  }
  std::vector<StepPlan> steps;
  // The steps are copied with their roles and assignees, and insert_line makes a fresh in-progress
  // line at step 0 that becomes the sheet's latest. The old line and its signatures stay
  // untouched.
  const auto found = call.connection.exec(
      "SELECT role, assignee FROM approval_steps WHERE line_id = $1 ORDER BY step_order", {Param::of(line.id)});
  for (const auto& row : found.rows) steps.push_back({row[0].value_or(""), row[1].value_or("")});
  if (steps.empty()) Call::refuse("결재 단계가 없습니다.");
  return line_json(call, insert_line(call, line.project_id, line.sheet_id, line.title, steps));
}

json::value apply_review(Call& call) {
  call.require_signed_in();
  const Line line = read_line(call, call.text("p_line"));
  require_latest(call, line);
  // Only a finished line, approved or rejected, can be applied.
  if (line.status != "approved" && line.status != "rejected") {
    Call::refuse("결재가 끝난 뒤에만 마크업에 결재 결과를 적용할 수 있습니다.");
  }
  // Only markups of the line's own sheet take its result.
  json::array ids;
  const auto wanted = call.list("p_ids");
  // Ids that match no markup on the line's sheet are dropped without a refusal.
  for (const auto& id : wanted) {
    const auto found = call.connection.exec("SELECT 1 FROM markups WHERE id = $1 AND sheet_id = $2",
                                            {Param::of(id), Param::of(line.sheet_id)});
    if (!found.empty()) ids.push_back(json::value(id));
  }
  // Returns 0 when nothing is left to apply.
  if (ids.empty()) return 0;
  // A nested Call passes the filtered ids, with the line's status as p_status, to
  // set_markup_review on the same connection and caller. Its changes are then copied into this
  // call's list.
  Call review{call.connection, call.caller, json::object{{"p_ids", std::move(ids)}, {"p_status", line.status}}};
  auto count = set_markup_review(review);
  call.changes.insert(call.changes.end(), review.changes.begin(), review.changes.end());
  return count;
}

}  // namespace

// p_title and p_comment are optional; p_steps is a JSON array of objects with role and assignee.
void register_approval_procedures(rpc::Registry& registry) {
  registry.add({"create_approval_line",
                {{"p_sheet", ArgType::uuid}, {"p_title", ArgType::text, true}, {"p_steps", ArgType::json}},
                create_line});
  registry.add({"get_approval_line", {{"p_sheet", ArgType::uuid}}, latest_line});
  registry.add({"sign_approval_step",
                {{"p_line", ArgType::uuid},
                 {"p_step", ArgType::integer},
                 {"p_approve", ArgType::boolean},
                 {"p_comment", ArgType::text, true}},
                sign_step});
  registry.add({"reset_approval_line", {{"p_line", ArgType::uuid}}, reset_line});
  registry.add({"apply_approval_review", {{"p_line", ArgType::uuid}, {"p_ids", ArgType::uuid_list}}, apply_review});
}

}  // namespace veridraft::domain
