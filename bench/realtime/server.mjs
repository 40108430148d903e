// Shared by the realtime benchmarks: a throw-away server with one signed-in member, one sheet, and
// sockets joined to that sheet's channel. With `database` (a PostgreSQL URL), more instances of
// the same deployment can be added on that database (addInstance), each with its own open().
import { randomBytes } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { spawnServer } from '../common/server.mjs';

const top = new URL('../..', import.meta.url).pathname;
const WebSocket = createRequire(join(top, 'client/package.json'))('ws');

export async function startRealtime({ database } = {}) {
  // Every socket comes from this one loopback address.
  const limits = { VERIDRAFT_MAX_CONNECTIONS: '200000', VERIDRAFT_MAX_CONNECTIONS_PER_ADDRESS: '200000' };
  // Instances of one deployment share their keys.
  const env = database
    ? {
        ...limits,
        VERIDRAFT_JWT_SECRET: randomBytes(32).toString('base64url'),
        VERIDRAFT_PUBLISHABLE_KEY: `sb_publishable_${randomBytes(16).toString('hex')}`,
        VERIDRAFT_SECRET_KEY: `sb_secret_${randomBytes(16).toString('hex')}`,
      }
    : limits;
  const first = spawnServer({ database, env });
  const { url, key } = await first.ready;
  const instances = [first];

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

  const email = `bench-${randomBytes(6).toString('hex')}@example.com`;
  const session = await call('/auth/v1/signup', { email, password: 'correct horse 1' });
  const token = session.access_token;
  const [project] = await call('/rest/v1/projects', { name: 'Bench' }, token);
  const [sheet] = await call('/rest/v1/sheets', { project_id: project.id, name: 'A', sheet_no: 'A-1', version_no: 1 }, token);
  const topic = `realtime:collab:sheet:${sheet.id}`;
  const socketUrlOf = (base) => `${base.replace('http', 'ws')}/realtime/v1/websocket?apikey=${key}&vsn=2.0.0`;

  function openOn(socketUrl, onMessage) {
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
  const open = (onMessage) => openOn(socketUrlOf(url), onMessage);
  async function addInstance() {
    const instance = spawnServer({ database, env });
    instances.push(instance);
    const ready = await instance.ready;
    // Its LISTEN connection comes up just after it starts serving.
    await new Promise((resolve) => setTimeout(resolve, 1000));
    return { open: (onMessage) => openOn(socketUrlOf(ready.url), onMessage) };
  }
  const rssKb = () => Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${first.pid}/status`, 'utf8'))[1]);
  const stop = () => {
    for (const instance of instances) instance.stop();
  };
  const pid = first.pid;
  return { open, addInstance, rssKb, stop, topic, pid };
}
