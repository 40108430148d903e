#include "agents/agent_names.hpp"
#include "tables/tables.hpp"

namespace veridraft::tables {
using schema::column;
using schema::Fill;
using T = schema::ColumnType;

// Each user sees and keeps only their own Agents. A personal Agent is made with its name alone;
// kind, rate and expiry are the server's (organisation Agents come from create_organization_agent).
// Deleting an Agent deletes its tokens and project grants with it.
schema::Table agents() {
  return {
      "agents",
      {column("id", T::uuid, Fill::new_uuid), column("user_id", T::uuid, Fill::caller),
       column("name", T::text, Fill::client, true), column("status", T::text), column("kind", T::text, Fill::server),
       column("rate_limit_per_minute", T::integer, Fill::server), column("ip_allowlist", T::json, Fill::server),
       column("expires_at", T::timestamp, Fill::server), column("created_at", T::timestamp, Fill::created_now)},
      {},
      {.select = "agents.user_id = :uid",
       .insert = "agents.user_id = :uid AND agents.status = 'active'",
       .update = "agents.user_id = :uid",
       .update_check = "agents.user_id = :uid AND agents.status IN ('active', 'disabled')",
       .update_columns = {"name", "status"},
       .remove = "agents.user_id = :uid"},
      {},
      {.before_insert =
           [](db::Connection&, const api::Caller&, const api::Keys&, std::vector<boost::json::object>& rows) {
             for (auto& row : rows) {
               row["name"] = agents::checked_agent_name(row.contains("name") ? row.at("name") : nullptr);
               if (!row.contains("status")) row["status"] = "active";
             }
             return schema::Revealed{};
           },
       .before_update =
           [](const boost::json::object& body) {
             if (body.contains("name")) agents::checked_agent_name(body.at("name"));
           }},
  };
}

}  // namespace veridraft::tables
