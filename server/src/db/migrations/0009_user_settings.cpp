#include "db/migrations/migration.hpp"

namespace veridraft::db {
namespace {

// One row of personal editor settings per account (the stored layer list and the user's own
// tools), so that they follow the user to another machine. Written only through
// save_user_settings.
constexpr const char* kSql = R"sql(
CREATE TABLE user_settings (
  user_id text PRIMARY KEY REFERENCES auth_users(id) ON DELETE CASCADE,
  layers {json},
  my_tools {json},
  updated_at text NOT NULL
);
)sql";

}  // namespace

Migration migration_0009_user_settings() { return {9, "user_settings", kSql}; }

}  // namespace veridraft::db
