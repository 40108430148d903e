#include "tables/tables.hpp"

namespace veridraft::tables {
using schema::column;
using schema::Fill;
using T = schema::ColumnType;

// Every call an Agent made for its user, allowed or refused; written only by the server and read
// by that user (also through list_agent_activity). Nobody edits or removes a row.
schema::Table agent_ledger() {
  return {
      "agent_ledger",
      {column("id", T::uuid, Fill::server), column("user_id", T::uuid, Fill::server),
       column("agent_id", T::uuid, Fill::server), column("agent_name", T::text, Fill::server),
       column("agent_kind", T::text, Fill::server), column("token_id", T::uuid, Fill::server),
       column("action", T::text, Fill::server), column("status", T::text, Fill::server),
       column("reason", T::text, Fill::server), column("project_id", T::uuid, Fill::server),
       column("address", T::text, Fill::server), column("cost_micro_units", T::integer, Fill::server),
       column("pending_approvals", T::integer, Fill::server), column("occurred_at", T::timestamp, Fill::server)},
      {},
      {.select = "agent_ledger.user_id = :uid", .insert = "", .update = "", .remove = ""},
      {},
      {},
  };
}

}  // namespace veridraft::tables
