#pragma once

#include <string>
#include <string_view>

#include "agents/agent_access.hpp"
#include "db/connection.hpp"

// The execution ledger: one row per call of an outside program, allowed or refused, in the user's
// history. Rows are only ever added.
namespace veridraft::agents {

struct LedgerEntry {
  std::string action;        // the MCP method or tool name
  std::string status;        // "allowed", "refused" or "failed"
  std::string reason;        // the refusal's code or the failure's message; empty when allowed
  std::string project_id;    // empty when the call named none
  std::string address;       // the caller's IP as text
  int cost_micro_units = 0;  // charged for allowed calls only
};

inline constexpr std::string_view kAllowed = "allowed";
inline constexpr std::string_view kRefused = "refused";
inline constexpr std::string_view kFailed = "failed";

// Adds the row for the session's call. Throws db::DbError.
void record(db::Connection& connection, const AgentSession& session, const LedgerEntry& entry);

}  // namespace veridraft::agents
