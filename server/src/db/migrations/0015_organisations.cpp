#include "db/migrations/migration.hpp"

namespace veridraft::db {
namespace {

// Company workspaces: organisations, their members with a role each, and invite codes kept only as
// SHA-256 digests (the raw code is shown once to whoever issued it). One membership per person and
// organisation, one pending code per address and organisation at a time. Projects already carry
// org_id; it now changes only through move_project_to_org. org_member_identities gives the names
// and addresses of an organisation's members to the other members.
constexpr const char* kSql = R"sql(
CREATE TABLE orgs (
  id text PRIMARY KEY,
  name text NOT NULL,
  business_no text,
  created_by text,
  created_at text NOT NULL
);
CREATE TABLE org_members (
  id text PRIMARY KEY,
  org_id text NOT NULL REFERENCES orgs(id) ON DELETE CASCADE,
  user_id text NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE,
  role text NOT NULL,
  created_at text NOT NULL,
  CONSTRAINT uq_org_members_user UNIQUE (org_id, user_id)
);
CREATE INDEX org_members_user ON org_members(user_id, created_at);
CREATE TABLE org_invitations (
  id text PRIMARY KEY,
  org_id text NOT NULL REFERENCES orgs(id) ON DELETE CASCADE,
  email text NOT NULL,
  role text NOT NULL DEFAULT 'member',
  invited_by text NOT NULL,
  status text NOT NULL DEFAULT 'pending',
  token text,
  token_digest text NOT NULL,
  expires_at text NOT NULL,
  accepted_by text,
  accepted_at text,
  created_at text NOT NULL,
  CONSTRAINT uq_org_invitations_token UNIQUE (token_digest)
);
CREATE INDEX org_invitations_org ON org_invitations(org_id, created_at);
CREATE VIEW org_member_identities AS
  SELECT m.id AS id, m.org_id AS org_id, m.user_id AS user_id, p.name AS name, u.email AS email
  FROM org_members m JOIN auth_users u ON u.id = m.user_id LEFT JOIN profiles p ON p.id = m.user_id;
CREATE INDEX projects_org ON projects(org_id);
)sql";

}  // namespace

Migration migration_0015_organisations() { return {15, "organisations", kSql}; }

}  // namespace veridraft::db
