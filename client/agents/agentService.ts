// Backend calls of the Agent card. Each throws an Error with the server's message (or the given
// fallback); a write the access rules silently skipped counts as a failure.
import type { SupabaseClient } from '@supabase/supabase-js';
import { errorMessage } from '../core/backend/backendClient';
import type { AgentRow, GrantRow, LedgerEntry, TokenRow, TtlHours } from './agentModel';

export interface IssuedToken {
  id: string;
  name: string;
  scopes: string[];
  expires_at: string;
  agent_id: string;
  token: string;
}

export interface ProjectOption {
  id: string;
  name: string;
}

function fail(error: unknown, fallback: string): never {
  throw new Error(errorMessage(error, fallback));
}

export async function loadAgents(client: SupabaseClient): Promise<AgentRow[]> {
  const { data, error } = await client.from('agents').select('id,name,status,kind,rate_limit_per_minute,expires_at,created_at').order('created_at');
  return error || !data ? [] : (data as AgentRow[]);
}

export async function loadTokens(client: SupabaseClient): Promise<TokenRow[]> {
  const { data, error } = await client
    .from('api_tokens')
    .select('id,name,scopes,expires_at,revoked_at,last_used_at,agent_id,created_at')
    .order('created_at', { ascending: false });
  return error || !data ? [] : (data as TokenRow[]);
}

export async function loadProjects(client: SupabaseClient): Promise<ProjectOption[]> {
  const { data, error } = await client.from('projects').select('id,name').order('name');
  return error || !data ? [] : (data as ProjectOption[]);
}

export async function loadGrants(client: SupabaseClient, agentId: string): Promise<GrantRow[]> {
  const { data, error } = await client.from('agent_project_grants').select('id,agent_id,project_id,created_at').eq('agent_id', agentId).order('created_at');
  return error || !data ? [] : (data as GrantRow[]);
}

export async function loadLedger(client: SupabaseClient, fallback: string): Promise<LedgerEntry[]> {
  const { data, error } = await client.rpc('list_agent_activity', { p_limit: 200 });
  if (error) fail(error, fallback);
  return (data ?? []) as LedgerEntry[];
}

export async function createAgent(client: SupabaseClient, name: string, fallback: string): Promise<AgentRow> {
  const { data, error } = await client.from('agents').insert({ name }).select('id,name,status,kind,rate_limit_per_minute,expires_at,created_at').single();
  if (error || !data) fail(error, fallback);
  return data as AgentRow;
}

export async function setAgentStatus(client: SupabaseClient, id: string, status: AgentRow['status'], fallback: string): Promise<void> {
  const { data, error } = await client.from('agents').update({ status }).eq('id', id).select('id');
  if (error || !data?.length) fail(error, fallback);
}

export async function deleteAgent(client: SupabaseClient, id: string, fallback: string): Promise<void> {
  const { data, error } = await client.from('agents').delete().eq('id', id).select('id');
  if (error || !data?.length) fail(error, fallback);
}

/** Grants a project; the owner-only refusal of the access rules reads as `ownerOnly`. */
export async function grantProject(client: SupabaseClient, agentId: string, projectId: string, ownerOnly: string, fallback: string): Promise<void> {
  const { error } = await client.from('agent_project_grants').insert({ agent_id: agentId, project_id: projectId });
  if (error) fail(error.code === '42501' ? { message: ownerOnly } : error, fallback);
}

export async function withdrawGrant(client: SupabaseClient, id: string, fallback: string): Promise<void> {
  const { data, error } = await client.from('agent_project_grants').delete().eq('id', id).select('id');
  if (error || !data?.length) fail(error, fallback);
}

export async function issueToken(
  client: SupabaseClient,
  request: { name: string; agentId: string; scopes: readonly string[]; ttlHours: TtlHours },
  fallback: string,
): Promise<IssuedToken> {
  const { data, error } = await client.rpc('create_api_token', {
    p_name: request.name,
    p_agent_id: request.agentId,
    p_scopes: request.scopes,
    p_ttl_hours: request.ttlHours,
  });
  const issued = data as IssuedToken | null;
  if (error || !issued?.token) fail(error, fallback);
  return issued;
}

/** False when there was no active token of the user's with that id. */
export async function revokeToken(client: SupabaseClient, id: string, fallback: string): Promise<boolean> {
  const { data, error } = await client.rpc('revoke_api_token', { p_id: id });
  if (error) fail(error, fallback);
  return data === true;
}
