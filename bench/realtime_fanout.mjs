// Realtime fan-out: 1,000 sockets joined to one sheet channel, one sender; the time from a
// broadcast's send to its last receipt, p50 and p99 (goal: p99 < 25 ms). Starts its own server.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const top = new URL('..', import.meta.url).pathname;
const WebSocket = createRequire(join(top, 'client/package.json'))('ws');
const SUBSCRIBERS = Number(process.env.SUBSCRIBERS ?? 1000);
const ROUNDS = 100;

const dataDir = mkdtempSync(join(tmpdir(), 'vd-bench-rt-'));
const server = spawn(join(top, 'build/server/veridraft-server'), ['--listen', '127.0.0.1:0', '--data', dataDir], {
  stdio: ['ignore', 'pipe', 'ignore'],
});
const { url, key } = await new Promise((resolve, reject) => {
  let out = '';
  server.stdout.on('data', (chunk) => {
    out += chunk;
    const running = /running at (\S+)\nPublishable key: (\S+)/.exec(out);
    if (running) resolve({ url: running[1], key: running[2] });
  });
  server.on('exit', () => reject(new Error('the server stopped')));
});

async function call(path, body, token) {
  const response = await fetch(url + path, {
    method: 'POST',
    headers: { apikey: key, 'Content-Type': 'application/json', Prefer: 'return=representation',
      ...(token ? { Authorization: `Bearer ${token}` } : {}) },
    body: JSON.stringify(body),
  });
  if (!response.ok) throw new Error(`${path}: ${response.status} ${await response.text()}`);
  return response.json();
}

const session = await call('/auth/v1/signup', { email: 'bench@example.com', password: 'correct horse 1' });
const token = session.access_token;
const [project] = await call('/rest/v1/projects', { name: 'Bench' }, token);
const [sheet] = await call('/rest/v1/sheets', { project_id: project.id, name: 'A', sheet_no: 'A-1', version_no: 1 }, token);
const topic = `realtime:collab:sheet:${sheet.id}`;
const socketUrl = `${url.replace('http', 'ws')}/realtime/v1/websocket?apikey=${key}&vsn=2.0.0`;

function open(onMessage) {
  return new Promise((resolve, reject) => {
    const socket = new WebSocket(socketUrl);
    socket.on('error', reject);
    socket.on('open', () => socket.send(JSON.stringify(['1', '1', topic, 'phx_join', { config: { broadcast: { self: false }, private: true }, access_token: token }])));
    socket.on('message', (data) => {
      const [, ref, , event, payload] = JSON.parse(data.toString());
      if (event === 'phx_reply' && ref === '1') {
        if (payload.status !== 'ok') reject(new Error(JSON.stringify(payload)));
        else resolve(socket);
      } else if (event === 'broadcast') {
        onMessage(payload.payload);
      }
    });
  });
}

let pending = 0;
let done = () => {};
const receivers = [];
for (let i = 0; i < SUBSCRIBERS; i += 100) {
  const batch = Array.from({ length: Math.min(100, SUBSCRIBERS - i) }, () =>
    open(() => {
      if (--pending === 0) done();
    }),
  );
  receivers.push(...(await Promise.all(batch)));
}
const sender = await open(() => {});

const times = [];
for (let round = 0; round < ROUNDS; round++) {
  const received = new Promise((resolve) => (done = resolve));
  pending = SUBSCRIBERS;
  const started = performance.now();
  sender.send(JSON.stringify([null, null, topic, 'broadcast', { type: 'broadcast', event: 'cursor', payload: { x: round } }]));
  await received;
  times.push(performance.now() - started);
}
times.sort((a, b) => a - b);
const at = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))].toFixed(2);
console.log(`realtime fan-out to ${SUBSCRIBERS} subscribers: p50 ${at(0.5)} ms, p99 ${at(0.99)} ms (goal p99 < 25 ms)`);

for (const socket of [...receivers, sender]) socket.terminate();
server.kill();
rmSync(dataDir, { recursive: true, force: true });
