/*
 * Registers the change-order RPC procedures: create with optional links, status moves along a
 * fixed table, approval, and adding or removing links. Every handler except create loads the order
 * through change_order. That call locks the row on Postgres, fetches the caller's role and demands
 * manageChangeOrders, so the status checks and writes that follow run under the lock. Writes are
 * appended to call.changes, and most handlers answer the stored row as JSON through answer. Status
 * changes are compared against the status the caller saw before anything else, so a stale client
 * always gets the conflict refusal with the stale-status code.
 */
#include "domain/workflows/change_order_procedures.hpp"

#include <boost/json.hpp>

#include <array>
#include <cmath>

#include "access/capabilities.hpp"
#include "access/project_role.hpp"
#include "api/refusal.hpp"
#include "clock/iso_time.hpp"
#include "crypto/tokens.hpp"
#include "domain/workflows/workflow_fields.hpp"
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

// Shared by set_status and approve, always paired with kStaleStatus.
constexpr const char* kConflict = "conflict: 통합변경 상태가 이미 변경되었습니다. 새로고침 후 다시 시도하세요.";
// More than 50 entries in p_links refuse the call before any link is inserted.
constexpr std::size_t kMaxLinksAtCreation = 50;

struct Next {
  std::string_view from;
  std::string_view to;
};

// Approval goes through approve_change_order only, which records who approved and when.
constexpr std::array<Next, 4> kNext{{
    {"draft", "open"},
    {"open", "rejected"},
    {"approved", "closed"},
    {"rejected", "open"},
}};

// The accepted p_reason_type values; an omitted one defaults to other.
constexpr std::array<std::string_view, 5> kReasons{"scope", "budget", "schedule", "design", "other"};

// Each kind of link names the table whose row it points at; the row must lie in the change
// order's project.
struct LinkKind {
  std::string_view name;
  std::string_view table;
};
// add_link splices these table names into its SQL, so only these fixed strings reach the query.
constexpr std::array<LinkKind, 3> kLinkKinds{{
    {"submittal", "submittal_items"},
    {"markup", "markups"},
    {"issue", "issues"},
}};

// A change order's project and current status, plus the caller's role in that project.
struct ChangeOrder {
  std::string id;
  std::string project_id;
  std::string status;
  std::string role;
};

// Locks the order on Postgres before reading its status. Both a missing order and one the caller
// cannot view get the not-member refusal; viewers without manageChangeOrders get a rights refusal.
ChangeOrder change_order(Call& call, const std::string& id) {
  std::string sql = "SELECT project_id, status FROM change_orders WHERE id = $1";
  if (call.connection.dialect() == db::Dialect::postgres) sql += " FOR UPDATE";
  const auto found = call.connection.exec(sql, {Param::of(id)});
  ChangeOrder order{id, {}, {}, {}};
  if (!found.empty()) {
    order.project_id = found.rows[0][0].value_or("");
    order.status = found.rows[0][1].value_or("");
    order.role = access::role_in_project(call.connection, call.caller, order.project_id);
  }
  if (found.empty() || !access::role_may(order.role, Capability::view)) {
    Call::refuse("통합변경을 찾을 수 없거나 접근 권한이 없습니다.", api::refusal::kNotMember);
  }
  Call::require(order.role, Capability::manageChangeOrders, "통합변경을 관리할 권한이 없습니다.");
  return order;
}

// Answers the row as stored after the write, parsed from stored_row_json. The catalog lookup is
// dereferenced, so the table must exist in the schema catalog.
json::value answer(Call& call, std::string_view table, const std::string& id) {
  return json::parse(rest::stored_row_json(call.connection, *schema::find_table(table), id));
}

// Inserts one link after checking its kind and that its target lies in the project.
std::string add_link(Call& call, const std::string& order_id, const std::string& project, const std::string& type,
                     const std::string& target, const std::optional<std::string>& notes) {
  // A linear search by name; an unknown type refuses with the type in the message.
  const LinkKind* kind = nullptr;
  for (const auto& known : kLinkKinds) {
    if (known.name == type) kind = &known;
  }
  if (!kind) Call::refuse("알 수 없는 연결 종류입니다: " + type);
  // A target that is not a uuid is refused before it reaches the query.
  if (!crypto::is_uuid(target)) Call::refuse("연결할 항목을 찾을 수 없습니다.");
  // The target must exist in the same project; a row of another project refuses exactly like a
  // missing one.
  const auto found =
      call.connection.exec("SELECT 1 FROM " + std::string{kind->table} + " WHERE id = $1 AND project_id = $2",
                           {Param::of(target), Param::of(project)});
  if (found.empty()) Call::refuse("이 프로젝트에서 연결할 항목을 찾을 수 없습니다.", api::refusal::kNotMember);
  // An order links a given type and target only once. A repeat, even within one p_links list,
  // refuses the call.
  const auto duplicate = call.connection.exec(
      "SELECT 1 FROM change_order_links WHERE change_order_id = $1 AND linked_type = $2 AND linked_id = $3",
      {Param::of(order_id), Param::of(type), Param::of(target)});
  if (!duplicate.empty()) Call::refuse("이미 연결된 항목입니다.");
  const std::string id = crypto::random_uuid();
  call.connection.exec(
      "INSERT INTO change_order_links (id, change_order_id, project_id, linked_type, linked_id, impact_notes, "
      "created_by, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
      {Param::of(id), Param::of(order_id), Param::of(project), Param::of(type), Param::of(target),
       Param::optional(notes), Param::of(call.caller.user_id), Param::of(clock::now_iso())});
  call.changes.push_back({"change_order_links", api::RowChange::Kind::insert, {id}});
  return id;
}

// Both linked_type and linked_id must be JSON strings; anything else refuses with the same format
// message.
std::string link_field(const json::object& link, std::string_view name) {
  const auto* value = link.if_contains(name);
  if (!value || !value->is_string()) Call::refuse("연결 항목의 형식이 올바르지 않습니다.");
  return std::string{value->as_string()};
}

json::value create(Call& call) {
  call.require_signed_in();
  const std::string project = call.text("p_project");
  // There is no order row yet, so the role comes straight from the project argument.
  const std::string role = access::role_in_project(call.connection, call.caller, project);
  if (!access::role_may(role, Capability::view)) {
    Call::refuse("프로젝트를 찾을 수 없거나 접근 권한이 없습니다.", api::refusal::kNotMember);
  }
  Call::require(role, Capability::manageChangeOrders, "통합변경을 만들 권한이 없습니다.");
  const std::string title = call.text("p_title");
  check_title(title);
  const std::string reason = call.optional_text("p_reason_type").value_or("other");
  if (std::find(kReasons.begin(), kReasons.end(), reason) == kReasons.end()) {
    Call::refuse("알 수 없는 변경 사유입니다: " + reason);
  }
  // Accepts a JSON double or integer; an integer is converted, e.g. 1200 becomes 1200.0.
  std::optional<double> amount;
  if (!call.is_null("p_impact_amount")) {
    const auto& value = call.json("p_impact_amount");
    amount = value.is_double() ? value.as_double() : static_cast<double>(value.as_int64());
    if (!std::isfinite(*amount)) Call::refuse("영향 금액이 올바르지 않습니다.");
  }
  const auto description = trimmed_or_null(call.optional_text("p_description"));
  // The limit applies after trimming and counts bytes: more than 20000 refuses.
  if (description && description->size() > 20000) Call::refuse("설명이 너무 깁니다.");

  const std::string id = crypto::random_uuid();
  const std::string now = clock::now_iso();
  // number is the project's next change-order number from next_record_number.
  const std::int64_t number = next_record_number(call.connection, "change_orders", project);
  // Every new order starts as draft; created_at and updated_at share $9.
  call.connection.exec(
      "INSERT INTO change_orders (id, project_id, number, title, status, reason_type, description, impact_amount, "
      "created_by, created_at, updated_at) VALUES ($1, $2, $3, $4, 'draft', $5, $6, $7, $8, $9, $9)",
      {Param::of(id), Param::of(project), Param::of(number), Param::of(trimmed(title)), Param::of(reason),
       Param::optional(description), amount ? Param::real(*amount) : Param::null(), Param::of(call.caller.user_id),
       Param::of(now)});
  call.changes.push_back({"change_orders", api::RowChange::Kind::insert, {id}});

  // Links are added only after the order row exists, each with no impact notes, and any bad link
  // refuses the whole call.
  if (!call.is_null("p_links")) {
    const auto& links = call.json("p_links");
    if (!links.is_array() || links.as_array().size() > kMaxLinksAtCreation) {
      Call::refuse("연결 항목의 형식이 올바르지 않습니다.");
    }
    for (const auto& link : links.as_array()) {
      if (!link.is_object()) Call::refuse("연결 항목의 형식이 올바르지 않습니다.");
      add_link(call, id, project, link_field(link.as_object(), "linked_type"),
               link_field(link.as_object(), "linked_id"), std::nullopt);
    }
  }
  return answer(call, "change_orders", id);
}

json::value set_status(Call& call) {
  call.require_signed_in();
  const ChangeOrder order = change_order(call, call.text("p_co_id"));
  const std::string target = call.text("p_status");
  // The expected status is compared before the transition table, so a stale caller gets the
  // conflict refusal even for a move that would also be disallowed.
  if (call.text("p_expected") != order.status) Call::refuse(kConflict, api::refusal::kStaleStatus);
  bool allowed = false;
  // Example: status open with target rejected matches open→rejected. Open with target approved
  // matches no pair and is refused, because approval has its own procedure.
  for (const auto& next : kNext) allowed = allowed || (next.from == order.status && next.to == target);
  if (!allowed) Call::refuse("허용되지 않는 상태 변경입니다: " + order.status + " → " + target);
  call.connection.exec("UPDATE change_orders SET status = $2, updated_at = $3 WHERE id = $1",
                       {Param::of(order.id), Param::of(target), Param::of(clock::now_iso())});
  call.changes.push_back({"change_orders", api::RowChange::Kind::update, {order.id}});
  return answer(call, "change_orders", order.id);
}

json::value approve(Call& call) {
  call.require_signed_in();
  const ChangeOrder order = change_order(call, call.text("p_co_id"));
  // Under the row lock: of two approvals, or an approval racing a rejection, the second is stale.
  if (order.status != "open") Call::refuse(kConflict, api::refusal::kStaleStatus);
  const std::string now = clock::now_iso();
  // Records who approved and when: approved_at and updated_at share $4, and the notes are stored
  // trimmed or null.
  call.connection.exec(
      "UPDATE change_orders SET status = 'approved', approval_notes = $2, approved_by = $3, approved_at = $4, "
      "updated_at = $4 WHERE id = $1",
      {Param::of(order.id), Param::optional(trimmed_or_null(call.optional_text("p_approval_notes"))),
       Param::of(call.caller.user_id), Param::of(now)});
  call.changes.push_back({"change_orders", api::RowChange::Kind::update, {order.id}});
  return answer(call, "change_orders", order.id);
}

json::value link(Call& call) {
  call.require_signed_in();
  const ChangeOrder order = change_order(call, call.text("p_co_id"));
  // Closed and void orders take no new links; any other status accepts them.
  if (order.status == "closed" || order.status == "void") Call::refuse("종료되었거나 취소된 통합변경입니다.");
  const std::string id = add_link(call, order.id, order.project_id, call.text("p_linked_type"),
                                  call.text("p_linked_id"), trimmed_or_null(call.optional_text("p_impact_notes")));
  return answer(call, "change_order_links", id);
}

json::value unlink(Call& call) {
  call.require_signed_in();
  const std::string id = call.text("p_link_id");
  const auto found =
      call.connection.exec("SELECT change_order_id FROM change_order_links WHERE id = $1", {Param::of(id)});
  if (found.empty()) Call::refuse("연결을 찾을 수 없습니다.", api::refusal::kNotMember);
  // Looks up the link's order first, so change_order applies its lock and rights checks to the
  // owning order before the delete.
  change_order(call, found.rows[0][0].value_or(""));
  call.connection.exec("DELETE FROM change_order_links WHERE id = $1", {Param::of(id)});
  // Answers JSON null.
  return nullptr;
}

}  // namespace

void register_change_order_procedures(rpc::Registry& registry) {
  registry.add({"create_change_order",
                {{"p_project", ArgType::uuid},
                 {"p_title", ArgType::text},
                 {"p_reason_type", ArgType::text, true},
                 {"p_description", ArgType::text, true},
                 {"p_impact_amount", ArgType::real, true},
                 {"p_links", ArgType::json, true}},
                create});
  registry.add({"set_change_order_status",
                {{"p_co_id", ArgType::uuid}, {"p_status", ArgType::text}, {"p_expected", ArgType::text}},
                set_status});
  registry.add(
      {"approve_change_order", {{"p_co_id", ArgType::uuid}, {"p_approval_notes", ArgType::text, true}}, approve});
  registry.add({"add_change_order_link",
                {{"p_co_id", ArgType::uuid},
                 {"p_linked_type", ArgType::text},
                 {"p_linked_id", ArgType::text},
                 {"p_impact_notes", ArgType::text, true}},
                link});
  registry.add({"remove_change_order_link", {{"p_link_id", ArgType::uuid}}, unlink});
}

}  // namespace veridraft::domain
