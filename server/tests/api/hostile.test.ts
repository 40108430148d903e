// What an outsider can send: one table of hostile requests, each with the refusal it must get, and
// after each one an ordinary read that must still be answered. The limits are set low here so the
// cases stay small; each is a setting of its own.
import { connect, type Socket } from 'node:net';
import WebSocket from 'ws';
import { randomUUID } from 'node:crypto';
import { beforeAll, describe, expect, it } from 'vitest';
import { projectWith, sheetIn, useBackend, type TestUser } from './fixture';

const LIMITS = {
  bodyBytes: 256 * 1024,
  uploadBytes: 512 * 1024,
  queryBytes: 8 * 1024,
  filterDepth: 4,
  filterConditions: 20,
  selectColumns: 12,
  rows: 10,
  perAddress: 6,
  requestSeconds: 2,
  reportsPerDay: 5,
};

const backend = useBackend({
  args: [
    '--max-body-bytes',
    String(LIMITS.bodyBytes),
    '--max-upload-bytes',
    String(LIMITS.uploadBytes),
    '--max-query-bytes',
    String(LIMITS.queryBytes),
    '--max-filter-depth',
    String(LIMITS.filterDepth),
    '--max-filter-conditions',
    String(LIMITS.filterConditions),
    '--max-select-columns',
    String(LIMITS.selectColumns),
    '--rows-max',
    String(LIMITS.rows),
    '--max-connections-per-address',
    String(LIMITS.perAddress),
    '--request-timeout-seconds',
    String(LIMITS.requestSeconds),
    '--signin-failures',
    '3',
    '--realtime-queue-bytes',
    String(64 * 1024),
  ],
});
// Short of file descriptors: accepting fails with EMFILE once a few dozen connections are open.
const starved = useBackend({ launcher: ['prlimit', '--nofile=64'], args: ['--max-connections-per-address', '1000'] });
// Behind a proxy on this machine: it names the client in X-Forwarded-For.
const proxied = useBackend({
  args: ['--trusted-proxy', '127.0.0.1', '--signin-failures', '3', '--error-reports-per-day', String(LIMITS.reportsPerDay)],
});

let owner: TestUser;
let stranger: TestUser;
let project: string;

beforeAll(async () => {
  [owner, stranger] = await Promise.all([backend.user('Owner'), backend.user('Stranger')]);
  project = await projectWith(owner);
  for (let i = 0; i < LIMITS.rows + 5; i++) await sheetIn(owner, project, { name: `S-${i}` });
});

const host = () => new URL(backend.url);

interface RawAnswer {
  status: number;
  body: string;
}

/** Sends `head` (and `body`) on a fresh socket and reads the answer, however the server ends it. */
function rawRequest(head: string, body: Buffer | string = '', waitMs = 10_000): Promise<RawAnswer> {
  return new Promise((resolve, reject) => {
    const socket = connect(Number(host().port), host().hostname);
    let data = '';
    const timer = setTimeout(() => {
      socket.destroy();
      reject(new Error(`no answer within ${waitMs} ms`));
    }, waitMs);
    socket.on('data', (chunk) => (data += chunk.toString()));
    socket.on('error', () => undefined);
    socket.on('close', () => {
      clearTimeout(timer);
      const status = Number(/^HTTP\/1\.1 (\d{3})/.exec(data)?.[1] ?? 0);
      resolve({ status, body: data.slice(data.indexOf('\r\n\r\n') + 4) });
    });
    socket.write(head);
    if (body.length) socket.write(body);
  });
}

function openIdle(): Promise<Socket> {
  return new Promise((resolve) => {
    const socket = connect(Number(host().port), host().hostname, () => resolve(socket));
    socket.on('error', () => undefined);
  });
}

const api = (path: string, init: RequestInit & { token?: string } = {}) => backend.rest(path, { token: owner.token, ...init });

function nested(depth: number): string {
  let text = 'name.eq.x';
  for (let i = 0; i < depth; i++) text = `or(${text},name.eq.y)`;
  return `(${text})`;
}

/** A sheet of the owner's project that a newer version has superseded. */
async function pastVersion(): Promise<string> {
  const key = `P-${randomUUID().slice(0, 8)}`;
  const older = await sheetIn(owner, project, { sheet_no: key, version_no: 1 });
  const newer = await sheetIn(owner, project, { sheet_no: key, version_no: 2, is_current: false });
  for (const [id, version] of [
    [older, 1],
    [newer, 2],
  ] as const) {
    await owner.client
      .from('sheets')
      .update({ storage_path: `${project}/${id}__v${version}.pdf` })
      .eq('id', id);
  }
  const published = await owner.client.rpc('publish_sheet_version', { p_new_sheet: newer });
  if (published.error) throw new Error(`publish: ${published.error.message}`);
  return older;
}

/** The owner's upsert of one sheet row through REST (insert, or update of the row with that id). */
const upsertSheet = (row: Record<string, unknown>) =>
  answer(
    api('/rest/v1/sheets?on_conflict=id', {
      method: 'POST',
      headers: { 'content-type': 'application/json', prefer: 'resolution=merge-duplicates,return=minimal' },
      body: JSON.stringify(row),
    }),
  );

async function lockedSheet(): Promise<string> {
  const sheet = await sheetIn(owner, project);
  const locked = await owner.client.rpc('lock_sheet', { p_sheet: sheet, p_locked: true });
  if (locked.error) throw new Error(`lock: ${locked.error.message}`);
  return sheet;
}

interface Case {
  name: string;
  send: () => Promise<{ status: number; body: string }>;
  status: number;
  message: RegExp;
}

const answer = async (response: Promise<Response>) => {
  const r = await response;
  return { status: r.status, body: await r.text() };
};

const cases: Case[] = [
  {
    name: 'a deeply nested or= filter',
    send: () => answer(api(`/rest/v1/sheets?or=${encodeURIComponent(nested(500))}`)),
    status: 400,
    message: /nested more than 4 levels/,
  },
  {
    name: 'more filter conditions than allowed',
    send: () => answer(api(`/rest/v1/sheets?or=(${Array.from({ length: 30 }, (_, i) => `name.eq.n${i}`).join(',')})`)),
    status: 400,
    message: /too many filter conditions/,
  },
  {
    name: 'one column selected under many aliases',
    send: () => answer(api(`/rest/v1/sheets?select=${Array.from({ length: 5 }, (_, i) => `a${i}:calibration`).join(',')}`)),
    status: 400,
    message: /calibration is selected more than once/,
  },
  {
    name: 'more select columns than allowed',
    send: () => answer(api(`/rest/v1/sheets?select=id,name,code,set_name,scale,page_count,sheet_no,version_no,is_current,revision,floor,zone,discipline`)),
    status: 400,
    message: /at most 12 columns/,
  },
  {
    name: 'a query string over its limit',
    send: () => answer(api(`/rest/v1/sheets?name=in.(${'x,'.repeat(LIMITS.queryBytes)}y)`)),
    status: 414,
    message: /query string is longer than 8192 bytes/,
  },
  {
    name: 'a header over its limit',
    send: () => rawRequest(`GET /rest/v1/sheets HTTP/1.1\r\nHost: x\r\nX-Junk: ${'j'.repeat(70_000)}\r\n\r\n`),
    status: 431,
    message: /header is larger/,
  },
  {
    name: 'a body declared over the limit',
    send: () =>
      rawRequest(
        `POST /rest/v1/sheets HTTP/1.1\r\nHost: x\r\napikey: ${backend.publishableKey}\r\nContent-Type: application/json\r\n` +
          `Content-Length: ${LIMITS.bodyBytes * 4}\r\n\r\n`,
      ),
    status: 413,
    message: /larger than this server accepts/,
  },
  {
    name: 'an upload without a session, refused before its body is sent',
    send: () =>
      rawRequest(
        `POST /storage/v1/object/drawings/${randomUUID()}/x.pdf HTTP/1.1\r\nHost: x\r\napikey: ${backend.publishableKey}\r\n` +
          `Content-Type: application/pdf\r\nContent-Length: 100000000\r\n\r\n`,
      ),
    status: 403,
    message: /permission to change files/,
  },
  {
    name: "an upload to a stranger's project, refused before its body is sent",
    send: () =>
      rawRequest(
        `PUT /storage/v1/object/drawings/${project}/thumb_x.jpg HTTP/1.1\r\nHost: x\r\napikey: ${backend.publishableKey}\r\n` +
          `Authorization: Bearer ${stranger.token}\r\nContent-Type: image/jpeg\r\nContent-Length: 100000000\r\n\r\n`,
      ),
    status: 403,
    message: /permission to change files/,
  },
  {
    name: "the owner's upload declared over the upload limit",
    send: () =>
      rawRequest(
        `PUT /storage/v1/object/drawings/${project}/thumb_x.jpg HTTP/1.1\r\nHost: x\r\napikey: ${backend.publishableKey}\r\n` +
          `Authorization: Bearer ${owner.token}\r\nContent-Type: image/jpeg\r\nContent-Length: ${LIMITS.uploadBytes * 2}\r\n\r\n`,
      ),
    status: 413,
    message: /larger than this server accepts/,
  },
  {
    name: 'a request that trickles in',
    send: () => rawRequest(`GET /rest/v1/sheets HTTP/1.1\r\nHost: x\r\n`, '', LIMITS.requestSeconds * 1000 + 5000),
    status: 408,
    message: /did not arrive within 2 seconds/,
  },
  {
    name: 'an invitation accepted by its id alone',
    send: async () => {
      const invited = await owner.client.from('invitations').insert({ project_id: project, email: stranger.email, role: 'editor' }).select('id').single();
      return answer(
        backend.rest('/rest/v1/rpc/accept_invitation', {
          token: stranger.token,
          method: 'POST',
          headers: { 'content-type': 'application/json' },
          body: JSON.stringify({ p_token: invited.data!.id }),
        }),
      );
    },
    status: 400,
    message: /초대를 찾을 수 없습니다/,
  },
  {
    name: 'an upsert that edits a past version',
    send: async () => upsertSheet({ id: await pastVersion(), project_id: project, name: 'A-101', code: 'edited' }),
    status: 400,
    message: /과거 버전은 읽기 전용입니다/,
  },
  {
    name: "an upsert that moves a sheet into the owner's other project",
    send: async () => {
      const sheet = await sheetIn(owner, project);
      const elsewhere = await projectWith(owner);
      return upsertSheet({ id: sheet, project_id: elsewhere, name: 'A-101' });
    },
    status: 400,
    message: /버전 정보는 바꿀 수 없습니다/,
  },
  {
    name: "removing a locked drawing's file",
    send: async () => answer(api(`/storage/v1/object/drawings/${project}/${await lockedSheet()}__v1.pdf`, { method: 'DELETE' })),
    status: 409,
    message: /ERR_SHEET_LOCKED/,
  },
  {
    name: "removing a locked drawing's file among others in one call",
    send: async () =>
      answer(
        api('/storage/v1/object/drawings', {
          method: 'DELETE',
          headers: { 'content-type': 'application/json' },
          body: JSON.stringify({ prefixes: [`${project}/notes.txt`, `${project}/${await lockedSheet()}__v3.pdf`] }),
        }),
      ),
    status: 409,
    message: /ERR_SHEET_LOCKED/,
  },
];

describe('hostile requests', () => {
  it.each(cases)('refuses $name, and still answers an ordinary read', async ({ send, status, message }) => {
    const refused = await send();
    expect(refused.status).toBe(status);
    expect(refused.body).toMatch(message);
    // The protocol's error shape.
    expect(JSON.parse(refused.body)).toHaveProperty('message');
    const ordinary = await api(`/rest/v1/sheets?select=id&project_id=eq.${project}&limit=1`);
    expect(ordinary.status).toBe(200);
  });

  it('answers at most the row limit, and says where it stopped', async () => {
    for (const limit of ['', '&limit=1000']) {
      const response = await api(`/rest/v1/sheets?select=id&project_id=eq.${project}${limit}`);
      expect((await response.json()).length).toBe(LIMITS.rows);
      expect(response.headers.get('content-range')).toBe(`0-${LIMITS.rows - 1}/*`);
    }
    const backwards = await api(`/rest/v1/sheets?select=id&project_id=eq.${project}`, { headers: { Range: '5-2' } });
    expect(await backwards.json()).toEqual([]);
  });

  it('closes connections over the per-address cap with a clear refusal', async () => {
    const idle = await Promise.all(Array.from({ length: LIMITS.perAddress }, () => openIdle()));
    try {
      const refused = await rawRequest('GET /auth/v1/health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n');
      expect(refused.status).toBe(429);
      expect(refused.body).toMatch(/Too many open connections/);
    } finally {
      for (const socket of idle) socket.destroy();
    }
    await expect.poll(async () => (await api('/auth/v1/health')).status).toBe(200);
  });

  it('drops a realtime socket that stops reading once its queue passes the byte cap', async () => {
    const sheet = await sheetIn(owner, project, { name: 'Live' });
    const topic = `realtime:collab:sheet:${sheet}`;
    const open = async () => {
      const socket = new WebSocket(`${backend.url.replace('http', 'ws')}/realtime/v1/websocket?apikey=${backend.publishableKey}&vsn=1.0.0`);
      await new Promise((resolve) => socket.once('open', resolve));
      socket.send(
        JSON.stringify({ topic, event: 'phx_join', ref: '1', payload: { access_token: owner.token, config: { private: true, broadcast: { self: false } } } }),
      );
      await new Promise((resolve) => socket.once('message', resolve));
      return socket;
    };
    const slow = await open();
    const sender = await open();
    let closed = false;
    slow.on('close', () => (closed = true));
    // The slow client reads nothing from now on.
    (slow as unknown as { _socket: Socket })._socket.pause();
    const big = 'x'.repeat(200_000);
    for (let i = 0; i < 200 && !closed; i++) {
      sender.send(JSON.stringify({ topic, event: 'broadcast', ref: String(i + 2), payload: { type: 'broadcast', event: 'cursor', payload: { big } } }));
      await new Promise((resolve) => setTimeout(resolve, 5));
    }
    (slow as unknown as { _socket: Socket })._socket.resume();
    await expect.poll(() => closed, { timeout: 10_000 }).toBe(true);
    expect(backend.server.output()).toMatch(/dropping a client that stopped reading \(\d+ frames, \d+ bytes waiting\)/);
    sender.close();
  });

  it('backs off when it runs out of descriptors instead of spinning, and recovers', async () => {
    const sockets = await Promise.all(
      Array.from(
        { length: 80 },
        () =>
          new Promise<Socket>((resolve) => {
            const socket = connect(Number(new URL(starved.url).port), '127.0.0.1', () => resolve(socket));
            socket.on('error', () => resolve(socket));
          }),
      ),
    );
    await new Promise((resolve) => setTimeout(resolve, 2000));
    const failures = (starved.server.output().match(/accept failed/g) ?? []).length;
    for (const socket of sockets) socket.destroy();
    expect(failures).toBeGreaterThan(0);
    // Spinning would log thousands of failures in two seconds; the doubling pause logs a handful.
    expect(failures).toBeLessThan(30);
    await expect.poll(async () => (await fetch(`${starved.url}/auth/v1/health`).catch(() => null))?.status, { timeout: 10_000 }).toBe(200);
  });

  it('keeps a daily quota of error reports per address', async () => {
    const report = (events: number) =>
      fetch(`${proxied.url}/functions/v1/error-ingest`, {
        method: 'POST',
        headers: { apikey: proxied.publishableKey, 'content-type': 'application/json', 'x-forwarded-for': '198.51.100.7' },
        body: JSON.stringify({ events: Array.from({ length: events }, (_, i) => ({ message: `e${i}` })) }),
      });
    expect(await (await report(3)).json()).toEqual({ stored: 3 });
    expect(await (await report(3)).json()).toEqual({ stored: 2 });
    const refused = await report(1);
    expect(refused.status).toBe(429);
    expect((await refused.json()).message).toMatch(/Too many error reports/);
  });

  it('locks sign-in per account and address: failures from one address do not lock out another', async () => {
    const user = await proxied.user('Locked');
    const signIn = (server: typeof backend, password: string, address: string) =>
      fetch(`${server.url}/auth/v1/token?grant_type=password`, {
        method: 'POST',
        headers: { apikey: server.publishableKey, 'content-type': 'application/json', 'x-forwarded-for': address },
        body: JSON.stringify({ email: user.email, password }),
      });
    for (let i = 0; i < 3; i++) expect((await signIn(proxied, 'wrong password', '203.0.113.9')).status).toBe(400);
    expect((await signIn(proxied, user.password, '203.0.113.9')).status).toBe(429);
    expect((await signIn(proxied, user.password, '203.0.113.10')).status).toBe(200);
    // Without a trusted proxy the header names nobody: a new "address" does not escape the lock.
    const direct = await backend.user('Direct');
    const directSignIn = (password: string, address: string) =>
      fetch(`${backend.url}/auth/v1/token?grant_type=password`, {
        method: 'POST',
        headers: { apikey: backend.publishableKey, 'content-type': 'application/json', 'x-forwarded-for': address },
        body: JSON.stringify({ email: direct.email, password }),
      });
    for (let i = 0; i < 3; i++) await directSignIn('wrong password', `203.0.113.${20 + i}`);
    expect((await directSignIn(direct.password, '203.0.113.99')).status).toBe(429);
  });

  it("refuses re-creating a deleted project's id while its files may remain", async () => {
    const id = randomUUID();
    const created = await owner.client.from('projects').insert({ id, name: 'Temporary' });
    expect(created.error).toBeNull();
    const uploaded = await owner.client.storage
      .from('drawings')
      .upload(`${id}/thumb_${randomUUID()}.jpg`, new Blob([new Uint8Array([0xff, 0xd8, 0xff, 0xe0, 0, 0x10])], { type: 'image/jpeg' }));
    expect(uploaded.error).toBeNull();
    expect((await owner.client.from('projects').delete().eq('id', id)).error).toBeNull();
    const again = await stranger.client.from('projects').insert({ id, name: 'Squatter' });
    expect(again.error?.code).toBe('23505');
    expect(again.error?.message).toMatch(/deleted project/);
  });

  it('keeps the e-mail co-members see to the confirmed account', async () => {
    await owner.client.from('profiles').update({ email: 'ceo@bank.example' }).eq('id', owner.id);
    const { data } = await owner.client.from('profiles').select('email').eq('id', owner.id).single();
    expect(data?.email).toBe(owner.email);
  });
});
