#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agents/scopes.hpp"
#include "api/caller.hpp"
#include "clock/iso_time.hpp"
#include "db/connection.hpp"

// The checks every call of an outside program passes, in order: the API token (known, not revoked,
// not expired), its Agent (active, not expired), the source address (an organisation Agent's
// allow-list), the Agent's rate, and per operation the token's scope, the Agent's project grant and
// the user's own role in that project. The functions run in the caller's transaction and throw
// db::DbError; they never throw for a refusal.
namespace veridraft::agents {

// Why a call was refused: the stable code sent to the program and kept in the ledger.
namespace refusal {
inline constexpr std::string_view kUnknownToken = "token_unknown";
inline constexpr std::string_view kTokenRevoked = "token_revoked";
inline constexpr std::string_view kTokenExpired = "token_expired";
inline constexpr std::string_view kAgentDisabled = "agent_disabled";
inline constexpr std::string_view kAgentExpired = "agent_expired";
inline constexpr std::string_view kAddressNotAllowed = "address_not_allowed";
inline constexpr std::string_view kRateLimited = "rate_limited";
inline constexpr std::string_view kScopeMissing = "scope_missing";
inline constexpr std::string_view kProjectNotGranted = "project_not_granted";
}  // namespace refusal

// A call's token as found, with its Agent and user.
struct AgentSession {
  std::string token_id;
  std::string user_id;
  std::string email;
  std::string agent_id;
  std::string agent_name;
  std::string agent_kind;  // "personal" or "organization"
  std::vector<std::string> scopes;
  // The user the Agent acts for, to whom every table rule and procedure applies as usual.
  api::Caller caller() const;
};

struct Refusal {
  std::string_view code;  // one of refusal::k…
  std::string message;    // for the program's user
};

// The token behind the bearer value, or nothing when no token has that digest.
std::optional<AgentSession> find_token(db::Connection& connection, std::string_view bearer);

// Whether the token and its Agent may call now from `address` (the client's IP as text): nothing
// when they may, else the refusal. Counts the Agent's ledger rows of the last minute for its rate.
std::optional<Refusal> check_call(db::Connection& connection, const AgentSession& session, std::string_view address,
                                  clock::TimePoint now);

// Whether the session may run the operation on the project (empty for operations on no project):
// the token holds the operation's scope, and the project is granted to the Agent. What the user
// may do in the project is then decided by the table rules and procedures the operation runs.
std::optional<Refusal> check_operation(db::Connection& connection, const AgentSession& session, Operation operation,
                                       const std::string& project_id);

// Stamps the token's last use.
void mark_used(db::Connection& connection, const AgentSession& session, clock::TimePoint now);

}  // namespace veridraft::agents
