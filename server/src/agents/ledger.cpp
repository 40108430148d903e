/*
 * Appends one agent_ledger row per outside call. The row combines the AgentSession's user, Agent
 * and token fields with the LedgerEntry's action, outcome and context, and gets a fresh id and the
 * current time.
 */
#include "agents/ledger.hpp"

#include "clock/iso_time.hpp"
#include "crypto/tokens.hpp"

namespace veridraft::agents {
using db::Param;

void record(db::Connection& connection, const AgentSession& session, const LedgerEntry& entry) {
  // Empty reason, project and address values are stored as SQL NULL rather than as empty text.
  const auto optional = [](const std::string& text) { return text.empty() ? Param::null() : Param::of(text); };
  // Cost is charged only when status equals kAllowed, so a refused or failed entry stores 0
  // whatever its cost_micro_units; pending_approvals is always written as 0.
  connection.exec(
      "INSERT INTO agent_ledger (id, user_id, agent_id, agent_name, agent_kind, token_id, action, status, reason, "
      "project_id, address, cost_micro_units, pending_approvals, occurred_at) "
      "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, 0, $13)",
      {Param::of(crypto::random_uuid()), Param::of(session.user_id), Param::of(session.agent_id),
       Param::of(session.agent_name), Param::of(session.agent_kind), Param::of(session.token_id),
       Param::of(entry.action), Param::of(entry.status), optional(entry.reason), optional(entry.project_id),
       optional(entry.address),
       Param::of(static_cast<std::int64_t>(entry.status == kAllowed ? entry.cost_micro_units : 0)),
       Param::of(clock::now_iso())});
}

}  // namespace veridraft::agents
