#include "tables/tables.hpp"

namespace veridraft::tables {
using schema::column;
using schema::Fill;
using T = schema::ColumnType;

// A user's own profile, and the profiles of the people they share a project with. The address is
// the account's (kept by the server), never one the user typed, and shown once it is confirmed.
schema::Table profiles() {
  return {
      "profiles",
      {column("id", T::uuid, Fill::server), column("name", T::text), column("email", T::text, Fill::server),
       column("created_at", T::timestamp, Fill::created_now), column("updated_at", T::timestamp, Fill::now)},
      {},
      {.select = "profiles.id = :uid OR EXISTS (SELECT 1 FROM project_members a JOIN project_members b "
                 "ON a.project_id = b.project_id WHERE a.user_id = :uid AND a.status = 'active' "
                 "AND b.user_id = profiles.id AND b.status = 'active')",
       .update = "profiles.id = :uid"},
      {{"email", "EXISTS (SELECT 1 FROM auth_users u WHERE u.id = profiles.id AND u.email_confirmed_at IS NOT NULL)"}},
      {},
  };
}

}  // namespace veridraft::tables
