// Notification fan-out: one event (a published sheet version) to 500 project members whose bells
// are open; the time from the call until the last bell has its row, p50 and p99 (goal: p99 <
// 500 ms), and the server's memory. Starts its own server.
import { randomBytes } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { startServer } from '../common/server.mjs';

const top = new URL('../..', import.meta.url).pathname;
const WebSocket = createRequire(join(top, 'client/package.json'))('ws');
const MEMBERS = Number(process.env.MEMBERS ?? 500);
const ROUNDS = Number(process.env.ROUNDS ?? 20);
const SIGN_UPS_AT_ONCE = 8;

const server = await startServer();
const { url, key } = server;
const rssMb = () => (Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${server.pid}/status`, 'utf8'))[1]) / 1024).toFixed(1);

async function call(path, body, token) {
  const response = await fetch(url + path, {
    method: 'POST',
    headers: { apikey: key, 'Content-Type': 'application/json', Prefer: 'return=representation', ...(token ? { Authorization: `Bearer ${token}` } : {}) },
    body: JSON.stringify(body),
  });
  if (!response.ok) throw new Error(`${path}: ${response.status} ${await response.text()}`);
  return response.json();
}

const signUp = async () => {
  const session = await call('/auth/v1/signup', { email: `bell-${randomBytes(6).toString('hex')}@example.com`, password: 'correct horse 1' });
  return { id: session.user.id, token: session.access_token };
};

const owner = await signUp();
const [project] = await call('/rest/v1/projects', { name: 'Fan-out' }, owner.token);
const members = [];
while (members.length < MEMBERS) {
  const batch = await Promise.all(Array.from({ length: Math.min(SIGN_UPS_AT_ONCE, MEMBERS - members.length) }, signUp));
  members.push(...batch);
}
await call('/rest/v1/project_members', members.map((m) => ({ project_id: project.id, user_id: m.id, role: 'viewer', status: 'active' })), owner.token);
const idleRss = rssMb();

let pending = 0;
let done = () => {};
function openBell(member) {
  return new Promise((resolve, reject) => {
    const socket = new WebSocket(`${url.replace('http', 'ws')}/realtime/v1/websocket?apikey=${key}&vsn=2.0.0`);
    const topic = `realtime:notifications-bell:${randomBytes(4).toString('hex')}`;
    socket.on('error', reject);
    socket.on('open', () =>
      socket.send(
        JSON.stringify(['1', '1', topic, 'phx_join', { config: { postgres_changes: [{ event: 'INSERT', schema: 'public', table: 'notifications' }] }, access_token: member.token }]),
      ),
    );
    socket.on('message', (data) => {
      const [, ref, , event, payload] = JSON.parse(data.toString());
      if (event === 'phx_reply' && ref === '1') {
        if (payload.status !== 'ok') reject(new Error(JSON.stringify(payload)));
        else resolve(socket);
      } else if (event === 'postgres_changes') {
        if (payload.data.record.user_id !== member.id) throw new Error('a bell heard another user’s row');
        if (--pending === 0) done();
      }
    });
  });
}
const bells = [];
for (let i = 0; i < members.length; i += 50) bells.push(...(await Promise.all(members.slice(i, i + 50).map(openBell))));
const openRss = rssMb();

const times = [];
for (let round = 0; round < ROUNDS; round++) {
  const [sheet] = await call('/rest/v1/sheets', { project_id: project.id, name: `R${round}`, sheet_no: `R-${round}`, version_no: 1 }, owner.token);
  const received = new Promise((resolve) => (done = resolve));
  pending = MEMBERS;
  const started = performance.now();
  await call('/rest/v1/rpc/publish_sheet_version', { p_new_sheet: sheet.id }, owner.token);
  await received;
  times.push(performance.now() - started);
}
times.sort((a, b) => a - b);
const at = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))].toFixed(1);
console.log(
  `notification fan-out to ${MEMBERS} open bells: p50 ${at(0.5)} ms, p99 ${at(0.99)} ms (goal p99 < 500 ms); ` +
    `server memory ${idleRss} MB idle, ${openRss} MB with the bells open, ${rssMb()} MB after ${ROUNDS} events`,
);
for (const socket of bells) socket.terminate();
server.stop();
