// What the Agent card shows about Agents and tokens: the scopes in their fixed order, the token
// lifetimes, a token's state, and the assistant configuration shown once with a new token. Pure.

/** Every scope a token can carry, in the order the form lists them (the server's own list). */
export const SCOPES = [
  'project:read',
  'sheet:read',
  'sheet:write',
  'markup:read',
  'markup:write',
  'share:read',
  'member:read',
  'memory:read',
  'changes:read',
  'impacts:read',
  'actions:read',
  'decisions:read',
  'rfi:draft',
  'notify:draft',
  'impacts:draft',
] as const;
export type Scope = (typeof SCOPES)[number];

/** A new token form starts with reading projects, sheets and markups. */
export const DEFAULT_SCOPES: readonly Scope[] = ['project:read', 'sheet:read', 'markup:read'];

/** Token lifetimes in hours: 30 days (the default) and 90 days. */
export const TTL_HOURS = [720, 2160] as const;
export type TtlHours = (typeof TTL_HOURS)[number];

export const MAX_NAME_LENGTH = 100;

export function isWriteScope(scope: string): boolean {
  return scope.endsWith(':write') || scope.endsWith(':draft');
}

export interface AgentRow {
  id: string;
  name: string;
  status: 'active' | 'disabled';
  kind: string;
  rate_limit_per_minute: number | null;
  expires_at: string | null;
  created_at: string;
}

export interface TokenRow {
  id: string;
  name: string;
  scopes: string[];
  expires_at: string;
  revoked_at: string | null;
  last_used_at: string | null;
  agent_id: string;
  created_at: string;
}

export interface GrantRow {
  id: string;
  agent_id: string;
  project_id: string;
  created_at: string;
}

export interface LedgerEntry {
  activity_id: string;
  agent_name: string;
  agent_kind: string;
  action: string;
  status: string;
  cost_micro_units: number;
  pending_approvals: number;
  occurred_at: string;
}

export type TokenState = 'active' | 'expired' | 'revoked';

/** Revoked when revoked_at is set, else expired once expires_at has passed, else active. */
export function tokenState(token: Pick<TokenRow, 'expires_at' | 'revoked_at'>, now: number): TokenState {
  if (token.revoked_at) return 'revoked';
  const expires = Date.parse(token.expires_at);
  return Number.isFinite(expires) && expires <= now ? 'expired' : 'active';
}

/** A grant's project name, else the first 8 characters of its id. */
export function grantLabel(grant: Pick<GrantRow, 'project_id'>, projectNames: ReadonlyMap<string, string>): string {
  return projectNames.get(grant.project_id) ?? grant.project_id.slice(0, 8);
}

/**
 * The configuration an MCP client takes to reach this server with the new token: the server's own
 * endpoint over streamable HTTP, with the token as a bearer header. Nothing is fetched or installed
 * when the assistant starts; the token sits in the assistant's configuration file.
 */
export function assistantConfig(serverUrl: string, token: string): string {
  const endpoint = `${serverUrl.replace(/\/+$/, '')}/mcp`;
  return JSON.stringify({ mcpServers: { veridraft: { type: 'http', url: endpoint, headers: { Authorization: `Bearer ${token}` } } } }, null, 2);
}
