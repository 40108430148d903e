// Shared by the realtime benchmarks: a throw-away server with one signed-in member, one sheet, and
// sockets joined to that sheet's channel.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const top = new URL('../..', import.meta.url).pathname;
const WebSocket = createRequire(join(top, 'client/package.json'))('ws');

export async function startRealtime() {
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
  const rssKb = () => Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${server.pid}/status`, 'utf8'))[1]);
  const stop = () => {
    server.kill();
    rmSync(dataDir, { recursive: true, force: true });
  };
  return { open, rssKb, stop, topic };
}
