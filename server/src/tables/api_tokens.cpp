#include "tables/tables.hpp"

namespace veridraft::tables {
using schema::column;
using schema::Fill;
using T = schema::ColumnType;

// A user's API tokens, listed to their owner. They are issued and revoked only through
// create_api_token and revoke_api_token; the token is stored as its digest, which no one reads.
schema::Table api_tokens() {
  return {
      "api_tokens",
      {column("id", T::uuid, Fill::server), column("user_id", T::uuid, Fill::server),
       column("agent_id", T::uuid, Fill::server), column("name", T::text, Fill::server),
       column("token_digest", T::text, Fill::server), column("scopes", T::json, Fill::server),
       column("expires_at", T::timestamp, Fill::server), column("revoked_at", T::timestamp, Fill::server),
       column("last_used_at", T::timestamp, Fill::server), column("created_at", T::timestamp, Fill::server)},
      {{"uq_api_tokens_digest", {"token_digest"}}},
      {.select = "api_tokens.user_id = :uid", .insert = "", .update = "", .remove = ""},
      {{"token_digest", "1 = 0"}},
      {},
  };
}

}  // namespace veridraft::tables
