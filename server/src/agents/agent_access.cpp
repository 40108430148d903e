/*
 * Authorises calls from outside programs. find_token turns a bearer value into an AgentSession by
 * matching its SHA-256 digest; check_call then rereads the token and Agent by token id and returns
 * the first refusal in a fixed order, ending with the per-minute rate; check_operation adds the
 * token's scope and the Agent's project grant; mark_used stamps the token. All of them run in the
 * caller's transaction, so the ledger count and the stamp see and join that transaction's work.
 */
#include "agents/agent_access.hpp"

#include <boost/json.hpp>

#include <stdexcept>

#include "crypto/tokens.hpp"
#include "http/client_address.hpp"

namespace veridraft::agents {
using db::Param;
namespace json = boost::json;

namespace {

// A null, unparsable or non-array value gives an empty list, and non-string items are skipped.
std::vector<std::string> text_list(const std::optional<std::string>& stored) {
  std::vector<std::string> items;
  if (!stored) return items;
  boost::system::error_code error;
  const auto value = json::parse(*stored, error);
  if (error || !value.is_array()) return items;
  for (const auto& item : value.as_array()) {
    if (item.is_string()) items.emplace_back(item.as_string());
  }
  return items;
}

// No stamp or an empty one means no expiry; a time equal to now already counts as passed.
bool passed(const std::optional<std::string>& stamp, clock::TimePoint now) {
  if (!stamp || stamp->empty()) return false;
  const auto time = clock::parse_iso(*stamp);
  // An expiry that cannot be read counts as passed: the token is refused rather than let through.
  return !time || *time <= now;
}

// Allow-list entries were checked when the Agent was made; one that no longer parses admits nobody.
bool address_allowed(const std::vector<std::string>& blocks, std::string_view address) {
  try {
    // The AddressBlocks constructor reports a bad entry with std::invalid_argument, which turns
    // into a refusal instead of an error.
    return http::AddressBlocks{blocks, "ip_allowlist"}.contains(address);
  } catch (const std::invalid_argument&) {
    return false;
  }
}

}  // namespace

// The caller is an authenticated user, never the service role, so role_in_project looks up the
// user's member row instead of returning owner.
api::Caller AgentSession::caller() const {
  api::Caller caller;
  caller.role = api::Role::authenticated;
  caller.user_id = user_id;
  caller.email = email;
  return caller;
}

std::optional<AgentSession> find_token(db::Connection& connection, std::string_view bearer) {
  if (bearer.empty()) return std::nullopt;
  // Only the digest is compared; the joins mean a token whose Agent or user row is missing is not
  // found.
  const auto found = connection.exec(
      "SELECT t.id, t.user_id, u.email, a.id, a.name, a.kind, t.scopes FROM api_tokens t "
      "JOIN agents a ON a.id = t.agent_id JOIN auth_users u ON u.id = t.user_id WHERE t.token_digest = $1",
      {Param::of(crypto::sha256_hex(bearer))});
  if (found.empty()) return std::nullopt;
  const auto& row = found.rows[0];
  return AgentSession{row[0].value_or(""), row[1].value_or(""), row[2].value_or(""), row[3].value_or(""),
                      row[4].value_or(""), row[5].value_or(""), text_list(row[6])};
}

std::optional<Refusal> check_call(db::Connection& connection, const AgentSession& session, std::string_view address,
                                  clock::TimePoint now) {
  // Rereading by id sees a revocation or disablement made after find_token.
  const auto found = connection.exec(
      "SELECT t.revoked_at, t.expires_at, a.status, a.expires_at, a.ip_allowlist, a.rate_limit_per_minute "
      "FROM api_tokens t JOIN agents a ON a.id = t.agent_id WHERE t.id = $1",
      {Param::of(session.token_id)});
  if (found.empty()) return Refusal{refusal::kUnknownToken, "API 토큰이 올바르지 않습니다."};
  const auto& row = found.rows[0];
  // Any non-null revocation stamp refuses, whatever time it holds.
  if (row[0]) return Refusal{refusal::kTokenRevoked, "폐기된 API 토큰입니다."};
  if (passed(row[1], now)) return Refusal{refusal::kTokenExpired, "만료된 API 토큰입니다."};
  if (row[2].value_or("") != "active") return Refusal{refusal::kAgentDisabled, "비활성화된 Agent입니다."};
  if (row[3] && passed(row[3], now)) return Refusal{refusal::kAgentExpired, "만료된 Agent입니다."};
  // A null allow-list means no address check.
  if (row[4]) {
    const auto blocks = text_list(row[4]);
    if (!address_allowed(blocks, address)) {
      return Refusal{refusal::kAddressNotAllowed, "허용되지 않은 주소에서 온 요청입니다."};
    }
  }
  // A null, zero or negative limit means no rate limit.
  const std::int64_t per_minute = row[5] ? db::to_integer(row[5]) : 0;
  if (per_minute > 0) {
    const auto recent =
        connection.exec("SELECT COUNT(*) FROM agent_ledger WHERE agent_id = $1 AND occurred_at > $2",
                        {Param::of(session.agent_id), Param::of(clock::iso(now - std::chrono::minutes(1)))});
    // The window excludes the exact minute boundary; with a limit of 60, a call arriving while 60
    // ledger rows fall in the last minute is refused.
    if (db::to_integer(recent.rows[0][0]) >= per_minute) {
      return Refusal{refusal::kRateLimited, "요청이 너무 많습니다. 잠시 후 다시 시도하세요."};
    }
  }
  return std::nullopt;
}

std::optional<Refusal> check_operation(db::Connection& connection, const AgentSession& session, Operation operation,
                                       const std::string& project_id) {
  // Scope comes first, so a missing scope is reported even for a project not granted.
  if (!scopes_allow(session.scopes, operation)) {
    return Refusal{refusal::kScopeMissing,
                   "이 토큰의 권한 범위로는 할 수 없습니다 (필요: " + std::string{info(operation).scope} + ")."};
  }
  // An empty project id skips the grant query.
  if (project_id.empty()) return std::nullopt;
  const auto granted = connection.exec("SELECT 1 FROM agent_project_grants WHERE agent_id = $1 AND project_id = $2",
                                       {Param::of(session.agent_id), Param::of(project_id)});
  if (granted.empty()) return Refusal{refusal::kProjectNotGranted, "이 Agent에 부여되지 않은 프로젝트입니다."};
  return std::nullopt;
}

// Part of the caller's transaction, so the stamp is kept only if that transaction commits.
void mark_used(db::Connection& connection, const AgentSession& session, clock::TimePoint now) {
  connection.exec("UPDATE api_tokens SET last_used_at = $2 WHERE id = $1",
                  {Param::of(session.token_id), Param::of(clock::iso(now))});
}

}  // namespace veridraft::agents
