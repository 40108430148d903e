/*
 * Creates and lists webhook subscriptions, and changes their status; a subscription sends a
 * project's events to an organisation Agent's URL. create_subscription is called directly with a
 * JSON body. It checks the caller, URL, expiry, Agent, token and project grant in that order, then
 * inserts the row and returns a secret derived from the service keys and the new id; the secret
 * itself is not stored. list and set_status are RPC handlers registered by
 * register_subscription_procedures, and they touch only rows whose user_id is the caller's.
 */
#include "agents/event_subscriptions.hpp"

#include <boost/json.hpp>

#include <algorithm>

#include "access/capabilities.hpp"
#include "access/project_role.hpp"
#include "agents/delivery_address.hpp"
#include "agents/webhook_signature.hpp"
#include "api/api_error.hpp"
#include "clock/iso_time.hpp"
#include "crypto/tokens.hpp"
#include "domain/workflows/workflow_fields.hpp"

namespace veridraft::agents {
namespace json = boost::json;
using db::Param;
using rpc::ArgType;
using rpc::Call;

namespace {

// Caps the number of distinct verbs after trimming and de-duplication; the default verb added for
// an empty list does not count toward it.
constexpr std::size_t kMaxVerbs = 32;

// Missing keys and non-string values both read as an empty string, which then fails the UUID or
// URL checks.
std::string text_of(const json::object& body, std::string_view key) {
  const auto* value = body.if_contains(key);
  return value && value->is_string() ? std::string{value->as_string()} : std::string{};
}

// Trimmed, each once, empty ones dropped; "change.verified" when none is left.
json::array verb_filters(const json::object& body) {
  json::array verbs;
  // A missing or non-array verb_filters and any non-string items are skipped rather than refused.
  if (const auto* given = body.if_contains("verb_filters"); given && given->is_array()) {
    for (const auto& item : given->as_array()) {
      if (!item.is_string()) continue;
      const auto verb = domain::trimmed(std::string{item.as_string()});
      if (!verb.empty() && std::find(verbs.begin(), verbs.end(), json::value(verb)) == verbs.end()) {
        verbs.emplace_back(verb);
      }
    }
  }
  if (verbs.size() > kMaxVerbs) Call::refuse("이벤트 필터가 너무 많습니다.");
  // With no usable filter left, the subscription gets the single filter change.verified.
  if (verbs.empty()) verbs.emplace_back("change.verified");
  return verbs;
}

json::value list(Call& call) {
  call.require_signed_in();
  std::string sql =
      "SELECT id, project_id, agent_id, url, status, verb_filters, expires_at FROM event_subscriptions "
      "WHERE user_id = $1";
  db::Params params{Param::of(call.caller.user_id)};
  // The project filter and its $2 placeholder are added only when p_project_id is given; otherwise
  // all of the caller's subscriptions are listed.
  if (!call.is_null("p_project_id")) {
    sql += " AND project_id = $2";
    params.push_back(Param::of(call.text("p_project_id")));
  }
  const auto rows = call.connection.exec(sql + " ORDER BY created_at DESC, id", params);
  json::array out;
  for (const auto& row : rows.rows) {
    boost::system::error_code error;
    // A stored filter list that does not parse is reported as an empty array instead of failing
    // the whole listing.
    auto verbs = json::parse(row[5].value_or("[]"), error);
    out.push_back(json::object{{"subscription_id", row[0].value_or("")},
                               {"project_id", row[1].value_or("")},
                               {"agent_id", row[2].value_or("")},
                               {"url", row[3].value_or("")},
                               {"status", row[4].value_or("")},
                               {"verb_filters", error ? json::value(json::array{}) : verbs},
                               {"expires_at", row[6].value_or("")}});
  }
  return out;
}

json::value set_status(Call& call) {
  call.require_signed_in();
  const std::string status = call.text("p_status");
  if (status != "active" && status != "disabled" && status != "revoked") Call::refuse("알 수 없는 구독 상태입니다.");
  // Revoked rows are excluded from the update, so revoked is final; active and disabled can switch
  // back and forth, and setting the current status again still matches.
  const auto changed = call.connection.exec(
      "UPDATE event_subscriptions SET status = $3 WHERE id = $1 AND user_id = $2 AND status <> 'revoked' RETURNING id",
      {Param::of(call.text("p_subscription_id")), Param::of(call.caller.user_id), Param::of(status)});
  if (changed.empty()) Call::refuse("구독을 찾을 수 없거나 이미 회수되었습니다.", "subscription_not_found");
  return nullptr;
}

}  // namespace

json::object create_subscription(db::Connection& connection, const api::Caller& caller, const api::Keys& keys,
                                 const json::object& body, bool allow_plain_http) {
  // Unlike the RPC handlers, this entry point checks sign-in itself and answers 401 directly.
  if (!caller.signed_in()) throw api::ApiError(http::Status::unauthorized, "42501", "로그인이 필요합니다");
  const std::string project = text_of(body, "project_id"), agent = text_of(body, "agent_id");
  const std::string credential = text_of(body, "credential_id"), url = domain::trimmed(text_of(body, "url"));
  if (!crypto::is_uuid(project) || !crypto::is_uuid(agent) || !crypto::is_uuid(credential)) {
    Call::refuse("프로젝트, Agent, 자격 증명을 모두 고르세요.");
  }
  if (!acceptable_webhook_url(url, allow_plain_http)) Call::refuse("HTTPS 주소만 구독할 수 있습니다.", "url_not_https");
  const auto expires = clock::parse_iso(text_of(body, "expires_at"));
  const auto now = std::chrono::system_clock::now();
  if (!expires || *expires <= now) Call::refuse("만료일은 앞으로의 날짜여야 합니다.", "invalid_expiry");

  const auto owned = connection.exec(
      "SELECT 1 FROM agents WHERE id = $1 AND user_id = $2 AND kind = 'organization' AND status = 'active'",
      {Param::of(agent), Param::of(caller.user_id)});
  if (owned.empty()) Call::refuse("활성 조직 Agent만 구독을 만들 수 있습니다.", "agent_not_organization");
  // The credential must belong to this same Agent and be unexpired at the same now used for the
  // expiry check.
  const auto token = connection.exec(
      "SELECT 1 FROM api_tokens WHERE id = $1 AND agent_id = $2 AND revoked_at IS NULL AND expires_at > $3",
      {Param::of(credential), Param::of(agent), Param::of(clock::iso(now))});
  if (token.empty()) Call::refuse("이 Agent의 유효한 토큰을 고르세요.", "credential_invalid");
  const auto granted = connection.exec("SELECT 1 FROM agent_project_grants WHERE agent_id = $1 AND project_id = $2",
                                       {Param::of(agent), Param::of(project)});
  // Both the Agent's grant on the project and the caller's own view capability there are required;
  // if either is missing, the refusal is the same project_not_granted.
  if (granted.empty() ||
      !access::role_may(access::role_in_project(connection, caller, project), access::Capability::view)) {
    Call::refuse("이 Agent에 부여되지 않은 프로젝트입니다.", "project_not_granted");
  }

  const std::string id = crypto::random_uuid();
  connection.exec(
      "INSERT INTO event_subscriptions (id, user_id, project_id, agent_id, credential_id, url, verb_filters, status, "
      "expires_at, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, 'active', $8, $9)",
      {Param::of(id), Param::of(caller.user_id), Param::of(project), Param::of(agent), Param::of(credential),
       Param::of(url), Param::of(json::serialize(verb_filters(body))), Param::of(clock::iso(*expires)),
       Param::of(clock::iso(now))});
  // The secret is computed from the keys and the subscription id rather than read back, so the
  // dispatcher can derive the same value when it signs deliveries.
  return {{"subscription_id", id}, {"secret", subscription_secret(keys, id)}};
}

void register_subscription_procedures(rpc::Registry& registry) {
  // p_project_id is optional; null lists the subscriptions of every project.
  registry.add({"list_event_subscriptions", {{"p_project_id", ArgType::uuid, true}}, list});
  registry.add({"set_event_subscription_status",
                {{"p_subscription_id", ArgType::uuid}, {"p_status", ArgType::text}},
                set_status});
}

}  // namespace veridraft::agents
