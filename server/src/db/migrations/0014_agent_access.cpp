#include "db/migrations/migration.hpp"

namespace veridraft::db {
namespace {

// Programs acting for a user: Agents, the projects each may reach (none until granted), API
// tokens kept only as SHA-256 digests, and the ledger of every call an Agent made, allowed or
// refused. Deleting an Agent takes its tokens and grants with it; its ledger rows stay, without
// the Agent, so the history of what it did survives it. The ledger keeps the Agent's name for the
// same reason. Event subscriptions send a project's events to an HTTPS address, signed with a
// secret derived from the subscription's id with the server's key (so none is stored); the
// deliveries wait in webhook_deliveries until sent or given up.
constexpr const char* kSql = R"sql(
CREATE TABLE agents (
  id text PRIMARY KEY,
  user_id text NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE,
  name text NOT NULL,
  status text NOT NULL DEFAULT 'active',
  kind text NOT NULL DEFAULT 'personal',
  rate_limit_per_minute {int} NOT NULL DEFAULT 60,
  ip_allowlist {json},
  expires_at text,
  created_at text NOT NULL
);
CREATE INDEX agents_user ON agents(user_id, created_at);
CREATE TABLE agent_project_grants (
  id text PRIMARY KEY,
  agent_id text NOT NULL REFERENCES agents(id) ON DELETE CASCADE,
  project_id text NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  granted_by text NOT NULL,
  created_at text NOT NULL,
  CONSTRAINT uq_agent_project_grants UNIQUE (agent_id, project_id)
);
CREATE TABLE api_tokens (
  id text PRIMARY KEY,
  user_id text NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE,
  agent_id text NOT NULL REFERENCES agents(id) ON DELETE CASCADE,
  name text NOT NULL,
  token_digest text NOT NULL,
  scopes {json} NOT NULL,
  expires_at text NOT NULL,
  revoked_at text,
  last_used_at text,
  created_at text NOT NULL,
  CONSTRAINT uq_api_tokens_digest UNIQUE (token_digest)
);
CREATE INDEX api_tokens_user ON api_tokens(user_id, created_at);
CREATE TABLE agent_ledger (
  id text PRIMARY KEY,
  user_id text NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE,
  agent_id text,
  agent_name text NOT NULL,
  agent_kind text NOT NULL,
  token_id text,
  action text NOT NULL,
  status text NOT NULL,
  reason text,
  project_id text,
  address text,
  cost_micro_units {int} NOT NULL DEFAULT 0,
  pending_approvals {int} NOT NULL DEFAULT 0,
  occurred_at text NOT NULL
);
CREATE INDEX agent_ledger_user ON agent_ledger(user_id, occurred_at);
CREATE INDEX agent_ledger_agent ON agent_ledger(agent_id, occurred_at);
CREATE TABLE event_subscriptions (
  id text PRIMARY KEY,
  user_id text NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE,
  project_id text NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  agent_id text NOT NULL REFERENCES agents(id) ON DELETE CASCADE,
  credential_id text NOT NULL REFERENCES api_tokens(id) ON DELETE CASCADE,
  url text NOT NULL,
  verb_filters {json} NOT NULL,
  status text NOT NULL DEFAULT 'active',
  expires_at text NOT NULL,
  created_at text NOT NULL
);
CREATE INDEX event_subscriptions_project ON event_subscriptions(project_id, status);
CREATE TABLE webhook_deliveries (
  id text PRIMARY KEY,
  subscription_id text NOT NULL REFERENCES event_subscriptions(id) ON DELETE CASCADE,
  verb text NOT NULL,
  body text NOT NULL,
  status text NOT NULL DEFAULT 'pending',
  attempts {int} NOT NULL DEFAULT 0,
  next_attempt_at text NOT NULL,
  last_result text,
  created_at text NOT NULL
);
CREATE INDEX webhook_deliveries_due ON webhook_deliveries(status, next_attempt_at);
)sql";

}  // namespace

Migration migration_0014_agent_access() { return {14, "agent_access", kSql}; }

}  // namespace veridraft::db
