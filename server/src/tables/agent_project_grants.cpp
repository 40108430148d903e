#include "tables/tables.hpp"

namespace veridraft::tables {
using schema::column;
using schema::Fill;
using T = schema::ColumnType;

// The projects an Agent may reach; nothing is granted by default. Only the owner of both the
// Agent and the project grants it; the Agent's owner sees and withdraws its grants.
schema::Table agent_project_grants() {
  return {
      "agent_project_grants",
      {column("id", T::uuid, Fill::new_uuid), column("agent_id", T::uuid, Fill::client, true),
       column("project_id", T::uuid, Fill::client, true), column("granted_by", T::uuid, Fill::caller),
       column("created_at", T::timestamp, Fill::created_now)},
      {{"uq_agent_project_grants", {"agent_id", "project_id"}}},
      {.select = "EXISTS (SELECT 1 FROM agents a WHERE a.id = agent_project_grants.agent_id AND a.user_id = :uid)",
       .insert = "EXISTS (SELECT 1 FROM agents a WHERE a.id = agent_project_grants.agent_id AND a.user_id = :uid) "
                 "AND EXISTS (SELECT 1 FROM projects p WHERE p.id = agent_project_grants.project_id "
                 "AND p.owner_id = :uid)",
       .update = "",
       .remove = "EXISTS (SELECT 1 FROM agents a WHERE a.id = agent_project_grants.agent_id AND a.user_id = :uid)"},
      {},
      {},
  };
}

}  // namespace veridraft::tables
