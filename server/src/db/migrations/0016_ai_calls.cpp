#include "db/migrations/migration.hpp"

namespace veridraft::db {
namespace {

// The ledger of the AI proxy: who asked which route, how many bytes went each way, how long the
// answer took and how it ended. Prompts and answers are never kept (they hold drawings).
constexpr const char* kSql = R"sql(
CREATE TABLE ai_calls (
  id text PRIMARY KEY,
  user_id text,
  route text NOT NULL,
  analyser text,
  request_bytes {int} NOT NULL DEFAULT 0,
  response_bytes {int} NOT NULL DEFAULT 0,
  duration_ms {int} NOT NULL DEFAULT 0,
  outcome text NOT NULL,
  dropped {int} NOT NULL DEFAULT 0,
  created_at text NOT NULL
);
CREATE INDEX ai_calls_user ON ai_calls(user_id, created_at);
)sql";

}  // namespace

Migration migration_0016_ai_calls() { return {16, "ai_calls", kSql}; }

}  // namespace veridraft::db
