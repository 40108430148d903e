// Chat at scale: a channel of 100,000 messages — the first page (200 newest, as the chat view
// reads it) and a scroll-back of 1,000 older messages in pages, ms p95 — and one message to 200
// members with the channel open: the time until the last of them has it, p50 and p99 (goal p99 <
// 300 ms). Starts its own server (SQLite, or PostgreSQL with VERIDRAFT_BENCH_POSTGRES).
import { randomBytes } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { startServer } from '../common/server.mjs';

const top = new URL('../..', import.meta.url).pathname;
const WebSocket = createRequire(join(top, 'client/package.json'))('ws');
const MESSAGES = Number(process.env.MESSAGES ?? 100_000);
const MEMBERS = Number(process.env.MEMBERS ?? 200);
const ROUNDS = Number(process.env.ROUNDS ?? 20);
const PAGE = 200;
const SEED_BATCH = 1000;

const server = await startServer({ database: process.env.VERIDRAFT_BENCH_POSTGRES });
const { url, key } = server;
const rssMb = () => (Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${server.pid}/status`, 'utf8'))[1]) / 1024).toFixed(1);

async function request(method, path, body, token, prefer = 'return=representation') {
  const response = await fetch(url + path, {
    method,
    headers: { apikey: key, 'Content-Type': 'application/json', Prefer: prefer, ...(token ? { Authorization: `Bearer ${token}` } : {}) },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!response.ok) throw new Error(`${path}: ${response.status} ${await response.text()}`);
  return prefer === 'return=minimal' ? null : response.json();
}
const signUp = async () => {
  const session = await request('POST', '/auth/v1/signup', { email: `chat-${randomBytes(6).toString('hex')}@example.com`, password: 'correct horse 1' });
  return { id: session.user.id, token: session.access_token };
};
const percentile = (times, q) => [...times].sort((a, b) => a - b)[Math.min(times.length - 1, Math.floor(q * times.length))].toFixed(1);

const owner = await signUp();
const [project] = await request('POST', '/rest/v1/projects', { name: 'Chat' }, owner.token);
const [channel] = await request('GET', `/rest/v1/channels?select=id&project_id=eq.${project.id}&is_default=eq.true`, undefined, owner.token);

// The long history, written through the same table the chat writes.
const seedStarted = performance.now();
for (let written = 0; written < MESSAGES; written += SEED_BATCH) {
  const rows = Array.from({ length: Math.min(SEED_BATCH, MESSAGES - written) }, (_, i) => ({
    channel_id: channel.id,
    project_id: project.id,
    body: `기록 ${written + i}: 3층 슬래브 타설 전 배근 확인 바랍니다.`,
  }));
  await request('POST', '/rest/v1/messages', rows, owner.token, 'return=minimal');
}
const seedSeconds = ((performance.now() - seedStarted) / 1000).toFixed(1);

const columns = 'select=id,channel_id,author,body,created_at,edited_at';
// Keyset paging on (created_at, id): rows written in one batch share their time.
const page = (last) => {
  const older = last ? `&or=${encodeURIComponent(`(created_at.lt.${last.created_at},and(created_at.eq.${last.created_at},id.lt.${last.id}))`)}` : '';
  return request('GET', `/rest/v1/messages?${columns}&channel_id=eq.${channel.id}&deleted_at=is.null${older}&order=created_at.desc,id.desc&limit=${PAGE}`, undefined, owner.token);
};
const firstPage = [];
const scrollBack = [];
for (let round = 0; round < ROUNDS; round++) {
  let started = performance.now();
  let rows = await page(null);
  firstPage.push(performance.now() - started);
  started = performance.now();
  let read = 0;
  while (read < 1000 && rows.length) {
    rows = await page(rows[rows.length - 1]);
    read += rows.length;
  }
  scrollBack.push(performance.now() - started);
}
console.log(
  `chat history of ${MESSAGES} messages (seeded in ${seedSeconds} s): first page of ${PAGE} p95 ${percentile(firstPage, 0.95)} ms, ` +
    `scroll-back of 1,000 p95 ${percentile(scrollBack, 0.95)} ms; server memory ${rssMb()} MB`,
);

// Fan-out: members with the channel's message feed open, as the chat view subscribes.
const members = [];
while (members.length < MEMBERS) members.push(...(await Promise.all(Array.from({ length: Math.min(8, MEMBERS - members.length) }, signUp))));
await request('POST', '/rest/v1/project_members', members.map((m) => ({ project_id: project.id, user_id: m.id, role: 'viewer', status: 'active' })), owner.token, 'return=minimal');

let pending = 0;
let done = () => {};
function openFeed(member) {
  return new Promise((resolve, reject) => {
    const socket = new WebSocket(`${url.replace('http', 'ws')}/realtime/v1/websocket?apikey=${key}&vsn=2.0.0`);
    const topic = `realtime:chat:messages:${channel.id}:${randomBytes(4).toString('hex')}`;
    socket.on('error', reject);
    socket.on('open', () =>
      socket.send(
        JSON.stringify([
          '1',
          '1',
          topic,
          'phx_join',
          { config: { postgres_changes: [{ event: '*', schema: 'public', table: 'messages', filter: `channel_id=eq.${channel.id}` }] }, access_token: member.token },
        ]),
      ),
    );
    socket.on('message', (data) => {
      const [, ref, , event, payload] = JSON.parse(data.toString());
      if (event === 'phx_reply' && ref === '1') {
        if (payload.status !== 'ok') reject(new Error(JSON.stringify(payload)));
        else resolve(socket);
      } else if (event === 'postgres_changes' && payload.data.type === 'INSERT') {
        if (--pending === 0) done();
      }
    });
  });
}
const feeds = [];
for (let i = 0; i < members.length; i += 50) feeds.push(...(await Promise.all(members.slice(i, i + 50).map(openFeed))));

const delivery = [];
for (let round = 0; round < ROUNDS; round++) {
  const received = new Promise((resolve) => (done = resolve));
  pending = MEMBERS;
  const started = performance.now();
  await request('POST', '/rest/v1/rpc/send_channel_message', { p_channel: channel.id, p_body: `round ${round}` }, owner.token);
  await received;
  delivery.push(performance.now() - started);
}
console.log(
  `chat message to ${MEMBERS} open channels: p50 ${percentile(delivery, 0.5)} ms, p99 ${percentile(delivery, 0.99)} ms (goal p99 < 300 ms); ` +
    `server memory ${rssMb()} MB`,
);
for (const socket of feeds) socket.terminate();
server.stop();
