/*
 * Implements four RPC procedures for signed-in users: issuing and revoking API tokens for their
 * own Agents, creating organisation Agents, and reading their Agent ledger.
 * register_agent_procedures declares each procedure's argument names and types and hands its
 * handler to the registry. Each handler reads its arguments through Call, validates them, refuses
 * bad input with a message and a code, and runs its SQL on call.connection, limited to rows whose
 * user_id is call.caller.user_id. Each write also appends a RowChange to call.changes naming the
 * table, kind and id.
 */
#include "agents/agent_procedures.hpp"

#include <boost/json.hpp>

#include <algorithm>
#include <stdexcept>

#include "agents/agent_names.hpp"
#include "agents/scopes.hpp"
#include "clock/iso_time.hpp"
#include "crypto/tokens.hpp"
#include "domain/workflows/workflow_fields.hpp"
#include "http/client_address.hpp"

namespace veridraft::agents {
namespace json = boost::json;
using db::Param;
using rpc::ArgType;
using rpc::Call;

namespace {

constexpr std::string_view kTokenPrefix = "vdt_";  // recognisable in logs and secret scanners
constexpr int kMaxRatePerMinute = 600;
// list_agent_activity clamps p_limit into 1..kMaxLedgerRows and uses kDefaultLedgerRows only when
// p_limit is null.
constexpr std::int64_t kMaxLedgerRows = 500;
constexpr std::int64_t kDefaultLedgerRows = 200;

// The scopes in their listed order, each once; refuses unknown ones and an empty list.
std::vector<std::string> checked_scopes(const std::vector<std::string>& asked) {
  // Every asked scope is checked first, so one unknown entry refuses the whole request even when
  // the others are valid.
  for (const auto& scope : asked) {
    if (!is_scope(scope)) Call::refuse("알 수 없는 권한 범위입니다: " + scope, "unknown_scope");
  }
  std::vector<std::string> scopes;
  // Walking kScopes rather than the request puts the result in catalogue order and collapses
  // duplicates: asking for markup:read, project:read, markup:read yields project:read then
  // markup:read.
  for (const auto scope : kScopes) {
    if (std::find(asked.begin(), asked.end(), scope) != asked.end()) scopes.emplace_back(scope);
  }
  // An empty request passes the first loop untouched and is refused here.
  if (scopes.empty()) Call::refuse("권한 범위를 하나 이상 고르세요.", "no_scope");
  return scopes;
}

json::value create_token(Call& call) {
  call.require_signed_in();
  const auto name = checked_agent_name(json::value(call.text("p_name")));
  const auto scopes = checked_scopes(call.list("p_scopes"));
  const auto hours = call.integer("p_ttl_hours");
  // Only the exact lifetimes in kTokenTtlHours are accepted: 720 passes, 721 is refused.
  if (std::find(kTokenTtlHours.begin(), kTokenTtlHours.end(), hours) == kTokenTtlHours.end()) {
    Call::refuse("토큰 유효 기간은 30일 또는 90일입니다.", "invalid_ttl");
  }
  const std::string agent = call.text("p_agent_id");
  // Filtering on user_id makes another user's Agent look the same as a missing one; a found Agent
  // must also have status active.
  const auto owned = call.connection.exec("SELECT status FROM agents WHERE id = $1 AND user_id = $2",
                                          {Param::of(agent), Param::of(call.caller.user_id)});
  if (owned.empty()) Call::refuse("Agent를 찾을 수 없습니다.", "agent_not_found");
  if (owned.rows[0][0].value_or("") != "active") Call::refuse("비활성화된 Agent에는 토큰을 발급할 수 없습니다.");

  // The plain token exists only in this function's answer; the table keeps its SHA-256 digest, so
  // it cannot be shown again later.
  const std::string token = std::string{kTokenPrefix} + crypto::random_token(32);
  const std::string id = crypto::random_uuid();
  const auto now = std::chrono::system_clock::now();
  // Expiry counts from the same now that is stored as created_at, so 720 hours gives exactly 30
  // days after creation.
  const std::string expires = clock::iso(now + std::chrono::hours(hours));
  json::array scope_list;
  for (const auto& scope : scopes) scope_list.emplace_back(scope);
  call.connection.exec(
      "INSERT INTO api_tokens (id, user_id, agent_id, name, token_digest, scopes, expires_at, created_at) "
      "VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
      {Param::of(id), Param::of(call.caller.user_id), Param::of(agent), Param::of(name),
       Param::of(crypto::sha256_hex(token)), Param::of(json::serialize(scope_list)), Param::of(expires),
       Param::of(clock::iso(now))});
  call.changes.push_back({"api_tokens", api::RowChange::Kind::insert, {id}});
  return json::object{{"id", id},          {"name", name},  {"scopes", scope_list}, {"expires_at", expires},
                      {"agent_id", agent}, {"token", token}};
}

json::value revoke_token(Call& call) {
  call.require_signed_in();
  const std::string id = call.text("p_id");
  const auto revoked = call.connection.exec(
      "UPDATE api_tokens SET revoked_at = $3 WHERE id = $1 AND user_id = $2 AND revoked_at IS NULL RETURNING id",
      {Param::of(id), Param::of(call.caller.user_id), Param::of(clock::now_iso())});
  // Only the caller's own token that is not yet revoked matches, so an unknown id, another user's
  // token and a repeated revoke all answer false and record no change.
  if (revoked.empty()) return false;
  call.changes.push_back({"api_tokens", api::RowChange::Kind::update, {id}});
  return true;
}

// Addresses and blocks trimmed, each once, empty entries dropped; every one must parse.
std::vector<std::string> checked_allowlist(const std::vector<std::string>& asked) {
  std::vector<std::string> blocks;
  for (const auto& entry : asked) {
    auto block = domain::trimmed(entry);
    if (!block.empty() && std::find(blocks.begin(), blocks.end(), block) == blocks.end()) {
      blocks.push_back(std::move(block));
    }
  }
  if (blocks.empty()) Call::refuse("허용할 IP 범위를 하나 이상 입력하세요.", "no_ip_range");
  try {
    // The AddressBlocks object is built only to parse the list; its invalid_argument on any bad
    // entry becomes the invalid_ip_range refusal, and the trimmed strings are what get stored.
    http::AddressBlocks{blocks, "p_ip_allowlist"};
  } catch (const std::invalid_argument&) {
    Call::refuse("IP 범위가 올바르지 않습니다 (예: 203.0.113.7/32).", "invalid_ip_range");
  }
  return blocks;
}

json::value create_organization_agent(Call& call) {
  call.require_signed_in();
  const auto name = checked_agent_name(json::value(call.text("p_name")));
  const auto blocks = checked_allowlist(call.list("p_ip_allowlist"));
  const auto rate = call.integer("p_rate_limit_per_minute");
  // The rate must lie in 1..kMaxRatePerMinute inclusive, so 0 and 601 are both refused.
  if (rate < 1 || rate > kMaxRatePerMinute) Call::refuse("분당 요청 수는 1에서 600 사이입니다.", "invalid_rate");
  const auto expires = clock::parse_iso(call.text("p_expires_at"));
  // An unparsable expiry and one at or before now are refused alike; the parsed time is written
  // back out with clock::iso before storage.
  if (!expires || *expires <= std::chrono::system_clock::now()) {
    Call::refuse("만료일은 앞으로의 날짜여야 합니다.", "invalid_expiry");
  }
  json::array list;
  for (const auto& block : blocks) list.emplace_back(block);
  const std::string id = crypto::random_uuid();
  // The Agent is created active with kind organization, which create_subscription later requires;
  // the allowlist is stored as a JSON array of strings.
  call.connection.exec(
      "INSERT INTO agents (id, user_id, name, status, kind, rate_limit_per_minute, ip_allowlist, expires_at, "
      "created_at) VALUES ($1, $2, $3, 'active', 'organization', $4, $5, $6, $7)",
      {Param::of(id), Param::of(call.caller.user_id), Param::of(name), Param::of(rate),
       Param::of(json::serialize(list)), Param::of(clock::iso(*expires)), Param::of(clock::now_iso())});
  call.changes.push_back({"agents", api::RowChange::Kind::insert, {id}});
  return json::value(id);
}

json::value list_activity(Call& call) {
  call.require_signed_in();
  // A null p_limit gives 200 rows; otherwise the value is clamped, so 0 becomes 1 and 1000 becomes
  // 500.
  const auto limit = call.is_null("p_limit") ? kDefaultLedgerRows
                                             : std::clamp<std::int64_t>(call.integer("p_limit"), 1, kMaxLedgerRows);
  // id breaks ties between rows with the same occurred_at, so the order is stable.
  const auto rows = call.connection.exec(
      "SELECT id, agent_name, agent_kind, action, status, cost_micro_units, pending_approvals, occurred_at, reason "
      "FROM agent_ledger WHERE user_id = $1 ORDER BY occurred_at DESC, id LIMIT $2",
      {Param::of(call.caller.user_id), Param::of(limit)});
  json::array entries;
  for (const auto& row : rows.rows) {
    // Missing text cells become empty strings and numbers go through db::to_integer, but reason
    // stays JSON null when the column is null.
    entries.push_back(json::object{{"activity_id", row[0].value_or("")},
                                   {"agent_name", row[1].value_or("")},
                                   {"agent_kind", row[2].value_or("")},
                                   {"action", row[3].value_or("")},
                                   {"status", row[4].value_or("")},
                                   {"cost_micro_units", db::to_integer(row[5])},
                                   {"pending_approvals", db::to_integer(row[6])},
                                   {"occurred_at", row[7].value_or("")},
                                   {"reason", row[8] ? json::value(*row[8]) : json::value(nullptr)}});
  }
  return entries;
}

}  // namespace

void register_agent_procedures(rpc::Registry& registry) {
  // The argument names and types declared here are what the handlers read through Call's text,
  // integer and list accessors.
  registry.add({"create_api_token",
                {{"p_name", ArgType::text},
                 {"p_agent_id", ArgType::uuid},
                 {"p_scopes", ArgType::text_list},
                 {"p_ttl_hours", ArgType::integer}},
                create_token});
  registry.add({"revoke_api_token", {{"p_id", ArgType::uuid}}, revoke_token});
  registry.add({"create_organization_agent",
                {{"p_name", ArgType::text},
                 {"p_ip_allowlist", ArgType::text_list},
                 {"p_rate_limit_per_minute", ArgType::integer},
                 {"p_expires_at", ArgType::text}},
                create_organization_agent});
  // The third field, true, marks p_limit as allowed to be null.
  registry.add({"list_agent_activity", {{"p_limit", ArgType::integer, true}}, list_activity});
}

}  // namespace veridraft::agents
