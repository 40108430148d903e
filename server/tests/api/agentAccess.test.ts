// Outside programs acting for a user: Agents, project grants, API tokens with scopes, and the MCP
// endpoint that checks every call (token, Agent, address, rate, scope, grant) and records it.
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StreamableHTTPClientTransport } from '@modelcontextprotocol/sdk/client/streamableHttp.js';
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { beforeAll, describe, expect, it } from 'vitest';
import { cliBinary } from '../../../client/test/harness/paths';
import { databaseSql, drawable, projectWith, sheetIn, useBackend, type TestUser } from './fixture';

const backend = useBackend();

const READ = ['project:read', 'sheet:read', 'markup:read'];

async function agent(user: TestUser, name = 'my-laptop-cli'): Promise<string> {
  const { data, error } = await user.client.from('agents').insert({ name }).select('id').single();
  if (error || !data) throw new Error(`agent: ${error?.message}`);
  return data.id as string;
}

async function grant(user: TestUser, agentId: string, project: string) {
  const { error } = await user.client.from('agent_project_grants').insert({ agent_id: agentId, project_id: project });
  if (error) throw new Error(`grant: ${error.message}`);
}

interface Issued {
  id: string;
  token: string;
  scopes: string[];
  expires_at: string;
}

async function issue(user: TestUser, agentId: string, scopes: string[] = READ, ttl = 720): Promise<Issued> {
  const { data, error } = await user.client.rpc('create_api_token', { p_name: 'ci-readonly', p_agent_id: agentId, p_scopes: scopes, p_ttl_hours: ttl });
  if (error) throw new Error(`token: ${error.message}`);
  return data as Issued;
}

/** One JSON-RPC message to /mcp with the token, answered as the HTTP status and the parsed body. */
async function mcp(token: string, method: string, params: Record<string, unknown> = {}, id: number | null = 1) {
  const response = await fetch(`${backend.url}/mcp`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Accept: 'application/json, text/event-stream', Authorization: `Bearer ${token}` },
    body: JSON.stringify({ jsonrpc: '2.0', method, params, ...(id === null ? {} : { id }) }),
  });
  const text = await response.text();
  return { status: response.status, body: text ? (JSON.parse(text) as Record<string, any>) : null };
}

async function callTool(token: string, name: string, args: Record<string, unknown> = {}) {
  const { status, body } = await mcp(token, 'tools/call', { name, arguments: args });
  expect(status).toBe(200);
  return body!.result as { isError: boolean; structuredContent?: Record<string, any>; content: Array<{ text: string }> };
}

async function ledger(user: TestUser) {
  const { data, error } = await user.client.rpc('list_agent_activity', { p_limit: 200 });
  if (error) throw new Error(`ledger: ${error.message}`);
  return data as Array<{ action: string; status: string; agent_name: string; cost_micro_units: number }>;
}

async function reasons(user: TestUser, agentId: string): Promise<string[]> {
  const { data } = await user.client.from('agent_ledger').select('reason').eq('agent_id', agentId).eq('status', 'refused').order('occurred_at');
  return (data ?? []).map((row) => row.reason as string);
}

let owner: TestUser;
let stranger: TestUser;
let granted: string;
let ungranted: string;
let sheet: string;
let otherSheet: string;
let agentId: string;
/** A second Agent on the same project for the scope table, so that no Agent nears its rate of 60 calls a minute. */
let tableAgent: string;

beforeAll(async () => {
  [owner, stranger] = await Promise.all([backend.user('Owner'), backend.user('Stranger')]);
  granted = await projectWith(owner);
  ungranted = await projectWith(owner);
  sheet = await sheetIn(owner, granted);
  otherSheet = await sheetIn(owner, ungranted);
  agentId = await agent(owner);
  await grant(owner, agentId, granted);
  tableAgent = await agent(owner, 'scope-table');
  await grant(owner, tableAgent, granted);
});

describe('tokens', () => {
  it('shows the token once and keeps only its digest, readable by its owner alone', async () => {
    const issued = await issue(owner, agentId);
    expect(issued.token).toMatch(/^vdt_[A-Za-z0-9_-]{40,}$/);
    expect(issued.scopes).toEqual(READ);
    expect(Date.parse(issued.expires_at) - Date.now()).toBeGreaterThan(719 * 3_600_000);
    const { data } = await owner.client.from('api_tokens').select('id, token_digest, scopes, revoked_at').eq('id', issued.id);
    expect(data).toEqual([{ id: issued.id, token_digest: null, scopes: READ, revoked_at: null }]);
    expect(JSON.stringify(data)).not.toContain(issued.token);
    const foreign = await stranger.client.from('api_tokens').select('id').eq('id', issued.id);
    expect(foreign.data).toEqual([]);
  });

  it.each([
    ['an unknown scope', { p_scopes: ['project:read', 'admin'] }, 'unknown_scope'],
    ['no scope', { p_scopes: [] }, 'no_scope'],
    ['a lifetime other than 30 or 90 days', { p_ttl_hours: 24 }, 'invalid_ttl'],
    ['a blank name', { p_name: '   ' }, undefined],
  ])('refuses %s', async (_what, change, code) => {
    const { error } = await owner.client.rpc('create_api_token', { p_name: 'x', p_agent_id: agentId, p_scopes: READ, p_ttl_hours: 2160, ...change });
    expect(error).not.toBeNull();
    if (code) expect(error!.details).toBe(code);
  });

  it('issues no token for another user’s Agent', async () => {
    const { error } = await stranger.client.rpc('create_api_token', { p_name: 'x', p_agent_id: agentId, p_scopes: READ, p_ttl_hours: 720 });
    expect(error?.details).toBe('agent_not_found');
  });

  it('revokes once, only for its owner', async () => {
    const issued = await issue(owner, agentId);
    expect((await stranger.client.rpc('revoke_api_token', { p_id: issued.id })).data).toBe(false);
    expect((await owner.client.rpc('revoke_api_token', { p_id: issued.id })).data).toBe(true);
    expect((await owner.client.rpc('revoke_api_token', { p_id: issued.id })).data).toBe(false);
  });
});

describe('grants', () => {
  it('lets only the owner of the project grant it, and nothing is reachable by default', async () => {
    const [editorOwner, member] = await Promise.all([backend.user('Other owner'), backend.user('Member')]);
    const theirs = await projectWith(editorOwner, [[member, 'editor']]);
    const memberAgent = await agent(member);
    const refused = await member.client.from('agent_project_grants').insert({ agent_id: memberAgent, project_id: theirs });
    expect(refused.error?.code).toBe('42501');
    // Someone else's Agent cannot be given a grant either.
    const foreignAgent = await owner.client.from('agent_project_grants').insert({ agent_id: memberAgent, project_id: granted });
    expect(foreignAgent.error?.code).toBe('42501');
    const token = (await issue(member, memberAgent)).token;
    expect((await callTool(token, 'list_projects')).structuredContent).toEqual({ projects: [] });
  });

  it('deleting an Agent takes its tokens and grants with it', async () => {
    const doomed = await agent(owner, 'doomed');
    await grant(owner, doomed, granted);
    const issued = await issue(owner, doomed);
    expect((await owner.client.from('agents').delete().eq('id', doomed)).error).toBeNull();
    expect((await owner.client.from('api_tokens').select('id').eq('id', issued.id)).data).toEqual([]);
    expect((await owner.client.from('agent_project_grants').select('id').eq('agent_id', doomed)).data).toEqual([]);
    expect((await mcp(issued.token, 'tools/list')).status).toBe(401);
  });
});

describe('MCP session', () => {
  it('an assistant session lists its tools, calls an allowed one and is refused another', async () => {
    await owner.client.rpc('save_markups', {
      p_sheet: sheet,
      p_rows: [{ ann_id: 'a1', kind: 'rect', payload: drawable('a1'), page_index: 0 }],
      p_removed: [],
    });
    const { token } = await issue(owner, agentId);
    const client = new Client({ name: 'test-assistant', version: '1.0.0' });
    await client.connect(new StreamableHTTPClientTransport(new URL(`${backend.url}/mcp`), { requestInit: { headers: { Authorization: `Bearer ${token}` } } }));
    try {
      const tools = (await client.listTools()).tools.map((tool) => tool.name);
      expect(tools).toEqual(['list_projects', 'list_sheets', 'read_markups', 'read_takeoff']);

      const projects = await client.callTool({ name: 'list_projects', arguments: {} });
      expect(projects.isError).toBe(false);
      expect((projects.structuredContent as { projects: Array<{ id: string }> }).projects.map((p) => p.id)).toEqual([granted]);

      const markups = await client.callTool({ name: 'read_markups', arguments: { sheet_id: sheet } });
      expect((markups.structuredContent as { markups: Array<{ ann_id: string }> }).markups.map((m) => m.ann_id)).toEqual(['a1']);

      // Not in the token's scopes.
      const write = await client.callTool({ name: 'create_markup', arguments: { sheet_id: sheet, annotation: drawable('a2') } });
      expect(write.isError).toBe(true);
      // In scope, but the project was never granted to this Agent.
      const other = await client.callTool({ name: 'read_markups', arguments: { sheet_id: otherSheet } });
      expect(other.isError).toBe(true);
    } finally {
      await client.close();
    }
    expect(await reasons(owner, agentId)).toEqual(expect.arrayContaining(['scope_missing', 'project_not_granted']));
  });

  it.each([
    // [scope, tool, allowed]: each scope unlocks its own tools and no other.
    ['markup:write', 'create_markup', true],
    ['markup:read', 'create_markup', false],
    ['sheet:read', 'list_sheets', true],
    ['project:read', 'list_sheets', false],
    ['member:read', 'list_members', true],
    ['share:read', 'list_members', false],
    ['share:read', 'list_share_links', true],
    ['markup:read', 'read_takeoff', true],
    ['sheet:write', 'read_markups', false],
  ])('with %s, %s is allowed: %s', async (scope, tool, allowed) => {
    const { token } = await issue(owner, tableAgent, [scope]);
    const args =
      tool === 'create_markup'
        ? { sheet_id: sheet, annotation: drawable(`m-${scope}`) }
        : tool.startsWith('list_')
          ? { project_id: granted }
          : { sheet_id: sheet };
    const result = await callTool(token, tool, args);
    expect(result.isError).toBe(!allowed);
    const listed = ((await mcp(token, 'tools/list')).body!.result.tools as Array<{ name: string }>).map((t) => t.name);
    expect(listed.includes(tool)).toBe(allowed);
  });

  it('a markup written through MCP is the user’s own, and the take-off counts it', async () => {
    const { token } = await issue(owner, agentId, ['markup:write', 'markup:read']);
    const area = {
      ...drawable('area-1', {
        type: 'measurement',
        geometry: {
          type: 'polygon',
          points: [
            { x: 0, y: 0 },
            { x: 100, y: 0 },
            { x: 100, y: 100 },
            { x: 0, y: 100 },
          ],
        },
      }),
      payload: { measurement: { type: 'area', valueInSqm: 12.5 } },
    };
    expect((await callTool(token, 'create_markup', { sheet_id: sheet, annotation: area })).isError).toBe(false);
    const { data } = await owner.client.from('markups').select('author, visibility').eq('sheet_id', sheet).eq('ann_id', 'area-1');
    expect(data).toEqual([{ author: owner.id, visibility: 'private' }]);
    const takeoff = (await callTool(token, 'read_takeoff', { sheet_id: sheet })).structuredContent!;
    expect(takeoff.rows.find((row: { id: string }) => row.id === 'area-1')).toMatchObject({ measure_kind: 'area', quantity: 12.5 });
    expect(takeoff.totals.area_m2).toBeCloseTo(12.5);
  });

  it('negotiates the protocol version and refuses unknown ones', async () => {
    const { token } = await issue(owner, agentId);
    const known = await mcp(token, 'initialize', { protocolVersion: '2025-03-26', capabilities: {}, clientInfo: { name: 't', version: '1' } });
    expect(known.body!.result.protocolVersion).toBe('2025-03-26');
    const future = await mcp(token, 'initialize', { protocolVersion: '2099-01-01', capabilities: {}, clientInfo: { name: 't', version: '1' } });
    expect(future.body!.result.protocolVersion).toBe('2025-11-25');
    const header = await fetch(`${backend.url}/mcp`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}`, 'MCP-Protocol-Version': '1999-01-01' },
      body: JSON.stringify({ jsonrpc: '2.0', id: 1, method: 'ping' }),
    });
    expect(header.status).toBe(400);
    expect((await mcp(token, 'notifications/initialized', {}, null)).status).toBe(202);
    expect((await mcp(token, 'resources/list')).body!.error.code).toBe(-32601);
  });
});

describe('stdio bridge', () => {
  it('answers an assistant on stdio as the endpoint does, and stays silent for notifications', async () => {
    const { token } = await issue(owner, agentId);
    const bridge = spawn(cliBinary, ['mcp'], {
      env: { ...process.env, VERIDRAFT_URL: `${backend.url}/`, VERIDRAFT_TOKEN: token },
      stdio: ['pipe', 'pipe', 'inherit'],
    });
    const lines = createInterface({ input: bridge.stdout! })[Symbol.asyncIterator]();
    const next = async () => JSON.parse((await lines.next()).value as string) as Record<string, any>;
    const send = (message: object) => bridge.stdin!.write(`${JSON.stringify({ jsonrpc: '2.0', ...message })}\n`);
    try {
      send({ id: 1, method: 'initialize', params: { protocolVersion: '2025-06-18', capabilities: {}, clientInfo: { name: 'stdio', version: '1' } } });
      expect((await next()).result.protocolVersion).toBe('2025-06-18');
      send({ method: 'notifications/initialized' });
      send({ id: 2, method: 'tools/list' });
      const listed = await next();
      expect(listed.id).toBe(2);
      expect(listed.result.tools.map((tool: { name: string }) => tool.name)).toContain('read_markups');
      send({ id: 3, method: 'tools/call', params: { name: 'read_markups', arguments: { sheet_id: otherSheet } } });
      const refused = await next();
      expect(refused).toMatchObject({ id: 3, result: { isError: true } });
    } finally {
      bridge.stdin!.end();
      await new Promise((resolve) => bridge.once('exit', resolve));
    }
  });

  it('answers a request with an error when the server cannot be reached', async () => {
    const bridge = spawn(cliBinary, ['mcp'], {
      env: { ...process.env, VERIDRAFT_URL: 'http://127.0.0.1:9', VERIDRAFT_TOKEN: 'vdt_x' },
      stdio: ['pipe', 'pipe', 'inherit'],
    });
    const lines = createInterface({ input: bridge.stdout! })[Symbol.asyncIterator]();
    bridge.stdin!.end(`${JSON.stringify({ jsonrpc: '2.0', id: 7, method: 'ping' })}\n`);
    const answer = JSON.parse((await lines.next()).value as string) as Record<string, any>;
    expect(answer).toMatchObject({ id: 7, error: { code: -32603 } });
  });
});

describe('call checks', () => {
  it('refuses a missing, unknown, revoked or expired token, and records what it can attribute', async () => {
    expect((await mcp('', 'tools/list')).status).toBe(401);
    expect((await mcp('vdt_not-a-token', 'tools/list')).status).toBe(401);
    const checked = await agent(owner, 'checked');
    await grant(owner, checked, granted);
    const revoked = await issue(owner, checked);
    await owner.client.rpc('revoke_api_token', { p_id: revoked.id });
    const expired = await issue(owner, checked);
    databaseSql(backend, `UPDATE api_tokens SET expires_at = '2020-01-01T00:00:00.000000Z' WHERE id = '${expired.id}'`);
    for (const token of [revoked.token, expired.token]) {
      const answer = await mcp(token, 'tools/list');
      expect(answer.status).toBe(401);
      expect(answer.body!.error.code).toBe(-32001);
    }
    const disabled = await issue(owner, checked);
    await owner.client.from('agents').update({ status: 'disabled' }).eq('id', checked);
    expect((await mcp(disabled.token, 'tools/list')).status).toBe(401);
    expect(await reasons(owner, checked)).toEqual(['token_revoked', 'token_expired', 'agent_disabled']);
  });

  it('an organisation Agent is held to its address list and its rate', async () => {
    const tomorrow = new Date(Date.now() + 86_400_000).toISOString();
    const make = async (ranges: string[], rate: number) => {
      const { data, error } = await owner.client.rpc('create_organization_agent', {
        p_name: 'ci',
        p_ip_allowlist: ranges,
        p_rate_limit_per_minute: rate,
        p_expires_at: tomorrow,
      });
      if (error) throw new Error(error.message);
      return data as string;
    };
    const elsewhere = await make(['203.0.113.0/24'], 60);
    const blocked = await mcp((await issue(owner, elsewhere)).token, 'tools/list');
    expect(blocked.status).toBe(403);
    expect(blocked.body!.error.data.code).toBe('address_not_allowed');

    const local = await make([' 127.0.0.1/32 ', '127.0.0.1/32', '', '::1'], 3);
    const { data: stored } = await owner.client.from('agents').select('kind, ip_allowlist, rate_limit_per_minute').eq('id', local);
    expect(stored).toEqual([{ kind: 'organization', ip_allowlist: ['127.0.0.1/32', '::1'], rate_limit_per_minute: 3 }]);
    const token = (await issue(owner, local)).token;
    const statuses: number[] = [];
    for (let i = 0; i < 4; i += 1) statuses.push((await mcp(token, 'tools/list')).status);
    expect(statuses).toEqual([200, 200, 200, 429]);

    const bad = await owner.client.rpc('create_organization_agent', {
      p_name: 'x',
      p_ip_allowlist: ['not-an-address'],
      p_rate_limit_per_minute: 5,
      p_expires_at: tomorrow,
    });
    expect(bad.error?.details).toBe('invalid_ip_range');
    const fast = await owner.client.rpc('create_organization_agent', {
      p_name: 'x',
      p_ip_allowlist: ['10.0.0.0/8'],
      p_rate_limit_per_minute: 601,
      p_expires_at: tomorrow,
    });
    expect(fast.error?.details).toBe('invalid_rate');
  });

  it('the ledger holds allowed and refused calls with their cost, for their user only', async () => {
    const entries = await ledger(owner);
    expect(entries.some((e) => e.action === 'list_projects' && e.status === 'allowed' && e.cost_micro_units > 0)).toBe(true);
    expect(entries.some((e) => e.action === 'create_markup' && e.status === 'refused' && e.cost_micro_units === 0)).toBe(true);
    expect(entries.some((e) => e.action === 'tools/list' && e.status === 'refused')).toBe(true);
    expect(await ledger(stranger)).toEqual([]);
    const direct = await stranger.client.from('agent_ledger').select('id');
    expect(direct.data).toEqual([]);
  });
});
