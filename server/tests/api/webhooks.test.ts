// Event subscriptions: a project's changes are delivered to the subscriber's address, signed with
// the secret shown once, retried after a failure, and never sent into private networks. The
// receiver is a loopback server, let through by the server's test-only setting.
import { createHmac } from 'node:crypto';
import { createServer, type IncomingHttpHeaders, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { drawable, emptyDatabase, projectWith, sheetIn, useBackend, type TestUser } from './fixture';

// A database of its own: every other suite's server runs the delivery worker too, without the
// loopback allowance, and would claim these deliveries on a shared database.
const backend = useBackend({
  args: ['--webhook-allow-loopback', '--webhook-seconds', '1', '--webhook-retry-seconds', '1'],
  database: () => emptyDatabase('webhooks'),
});

interface Received {
  headers: IncomingHttpHeaders;
  body: string;
}

let receiver: Server;
let receiverUrl: string;
const received: Received[] = [];
/** Status codes the receiver answers with, in turn; 200 once they run out. */
const answers: number[] = [];

let owner: TestUser;
let project: string;
let sheet: string;
let agentId: string;
let credential: string;

async function subscribe(url: string, verbs: string[] = ['markups.insert']) {
  const { data, error } = await owner.client.functions.invoke('outbox-dispatch', {
    headers: { 'x-veridraft-operation': 'create-subscription' },
    body: {
      project_id: project,
      agent_id: agentId,
      credential_id: credential,
      url,
      verb_filters: verbs,
      expires_at: new Date(Date.now() + 86_400_000).toISOString(),
    },
  });
  return { data: data as { subscription_id: string; secret: string } | null, error };
}

async function drawMarkup(annId: string) {
  const { error } = await owner.client.rpc('save_markups', {
    p_sheet: sheet,
    p_rows: [{ ann_id: annId, kind: 'rect', payload: drawable(annId), page_index: 0 }],
    p_removed: [],
  });
  if (error) throw new Error(error.message);
}

async function until<T>(read: () => Promise<T | undefined> | T | undefined, what: string): Promise<T> {
  const deadline = Date.now() + 20_000;
  for (;;) {
    const value = await read();
    if (value !== undefined) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}

beforeAll(async () => {
  receiver = createServer((request, response) => {
    let body = '';
    request.on('data', (chunk: Buffer) => (body += chunk.toString()));
    request.on('end', () => {
      received.push({ headers: request.headers, body });
      response.statusCode = answers.shift() ?? 200;
      response.end();
    });
  });
  await new Promise<void>((resolve) => receiver.listen(0, '127.0.0.1', resolve));
  receiverUrl = `http://127.0.0.1:${(receiver.address() as AddressInfo).port}/hook`;

  owner = await backend.user('Owner');
  project = await projectWith(owner);
  sheet = await sheetIn(owner, project);
  const made = await owner.client.rpc('create_organization_agent', {
    p_name: 'site-bot',
    p_ip_allowlist: ['127.0.0.1/32'],
    p_rate_limit_per_minute: 60,
    p_expires_at: new Date(Date.now() + 86_400_000).toISOString(),
  });
  agentId = made.data as string;
  await owner.client.from('agent_project_grants').insert({ agent_id: agentId, project_id: project });
  const token = await owner.client.rpc('create_api_token', { p_name: 'hook', p_agent_id: agentId, p_scopes: ['project:read'], p_ttl_hours: 720 });
  credential = (token.data as { id: string }).id;
});

afterAll(async () => {
  await new Promise((resolve) => receiver?.close(resolve));
});

describe('webhooks', () => {
  it('delivers a signed event, retrying after the receiver fails', async () => {
    const { data, error } = await subscribe(receiverUrl);
    expect(error).toBeNull();
    expect(data!.secret).toMatch(/^whsec_/);
    answers.push(500);
    await drawMarkup('hooked');
    const [failed, delivered] = await until(() => (received.length >= 2 ? received.slice(0, 2) : undefined), 'two delivery attempts');
    expect(failed!.body).toBe(delivered!.body);
    const event = JSON.parse(delivered!.body) as { verb: string; project_id: string; table: string };
    expect(event).toMatchObject({ verb: 'markups.insert', project_id: project, table: 'markups' });

    const header = String(delivered!.headers['x-veridraft-signature']);
    const [, time, signature] = /^t=(\d+),v1=([0-9a-f]{64})$/.exec(header) ?? [];
    expect(Math.abs(Number(time) - Date.now() / 1000)).toBeLessThan(60);
    expect(signature).toBe(createHmac('sha256', data!.secret).update(`${time}.${delivered!.body}`).digest('hex'));
    expect(createHmac('sha256', 'whsec_wrong').update(`${time}.${delivered!.body}`).digest('hex')).not.toBe(signature);

    const ledger = await until(async () => {
      const { data: rows } = await owner.client.from('agent_ledger').select('action, status').eq('agent_id', agentId).like('action', 'webhook:%');
      return rows && rows.length >= 2 ? rows : undefined;
    }, 'the ledger rows');
    expect(ledger.map((row) => row.status).sort()).toEqual(['allowed', 'failed']);
    await owner.client.rpc('set_event_subscription_status', { p_subscription_id: data!.subscription_id, p_status: 'revoked' });
  });

  it('refuses plain addresses on creation and private ones at delivery', async () => {
    const plain = await owner.client.functions.invoke('outbox-dispatch', {
      headers: { 'x-veridraft-operation': 'create-subscription' },
      body: {
        project_id: project,
        agent_id: agentId,
        credential_id: credential,
        url: 'ftp://example.com/hook',
        expires_at: new Date(Date.now() + 86_400_000).toISOString(),
      },
    });
    expect(plain.error).not.toBeNull();

    // Shaped like any address, so it is accepted; the delivery's connection is what refuses it.
    const { data } = await subscribe('http://169.254.169.254/latest/meta-data', ['*']);
    const before = received.length;
    await drawMarkup('to-metadata');
    const refused = await until(async () => {
      const { data: rows } = await owner.client
        .from('agent_ledger')
        .select('status, reason')
        .eq('agent_id', agentId)
        .eq('status', 'failed')
        .order('occurred_at', { ascending: false });
      return rows?.find((row) => String(row.reason).length > 0 && !String(row.reason).startsWith('HTTP'));
    }, 'a refused delivery');
    expect(refused.reason).toMatch(/unreachable/);
    expect(received.length).toBe(before);
    const listed = await owner.client.rpc('list_event_subscriptions', { p_project_id: null });
    expect(
      (listed.data as Array<{ subscription_id: string; status: string; verb_filters: string[] }>).find((s) => s.subscription_id === data!.subscription_id),
    ).toMatchObject({ status: 'active', verb_filters: ['*'] });
  });

  it('takes subscriptions only for an active organisation Agent with its own valid token', async () => {
    const personal = await owner.client.from('agents').insert({ name: 'laptop' }).select('id').single();
    const { error } = await owner.client.functions.invoke('outbox-dispatch', {
      headers: { 'x-veridraft-operation': 'create-subscription' },
      body: {
        project_id: project,
        agent_id: personal.data!.id,
        credential_id: credential,
        url: receiverUrl,
        expires_at: new Date(Date.now() + 86_400_000).toISOString(),
      },
    });
    expect(error).not.toBeNull();
  });
});
