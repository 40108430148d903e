// Ordinary REST reads while four clients send the worst requests an outsider may: the costliest
// filter the limits still accept and ones just past them, aliased selects, oversized query strings,
// uploads without a session that declare 100 MB, and requests that trickle in a byte at a time.
// Prints the ordinary reads per second alone and under attack, their worst latency and the reads
// that timed out. Goal: under attack ≥ 80 % of the rate alone, and no ordinary read times out.
// On SQLite, and on PostgreSQL when VERIDRAFT_BENCH_POSTGRES holds a database URL.
import { connect } from 'node:net';
import { startServer } from '../common/server.mjs';

const READERS = 8;
const ATTACKERS = 4;
const SECONDS = 6;
const READ_TIMEOUT_MS = 5000;
const SHEETS = 60;

async function prepare(url, key) {
  const call = async (method, path, body, token) => {
    const response = await fetch(url + path, {
      method,
      headers: { apikey: key, 'Content-Type': 'application/json', Prefer: 'return=representation', ...(token ? { Authorization: `Bearer ${token}` } : {}) },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    if (!response.ok) throw new Error(`${path}: ${response.status} ${await response.text()}`);
    return response.json();
  };
  const session = await call('POST', '/auth/v1/signup', { email: `hostile-${Date.now()}@example.com`, password: 'correct horse 1' });
  const token = session.access_token;
  const [project] = await call('POST', '/rest/v1/projects', { name: 'bench' }, token);
  await call('POST', '/rest/v1/sheets', Array.from({ length: SHEETS }, (_, i) => ({ project_id: project.id, name: `A-${i}`, sheet_no: `A-${i}` })), token);
  return { token, project: project.id };
}

// The ordinary read the sheet list makes; returns its latency in ms, or null when it timed out.
async function ordinaryRead(url, key, token, project) {
  const started = performance.now();
  try {
    const response = await fetch(`${url}/rest/v1/sheets?select=id,name,code,set_name&project_id=eq.${project}&order=name.asc`, {
      headers: { apikey: key, Authorization: `Bearer ${token}` },
      signal: AbortSignal.timeout(READ_TIMEOUT_MS),
    });
    await response.arrayBuffer();
    if (response.status !== 200) throw new Error(`status ${response.status}`);
    return performance.now() - started;
  } catch (error) {
    if (error.name === 'TimeoutError') return null;
    throw error;
  }
}

async function measure(url, key, token, project) {
  const until = performance.now() + SECONDS * 1000;
  let reads = 0;
  let timeouts = 0;
  let worst = 0;
  await Promise.all(
    Array.from({ length: READERS }, async () => {
      while (performance.now() < until) {
        const latency = await ordinaryRead(url, key, token, project);
        if (latency === null) timeouts += 1;
        else {
          reads += 1;
          worst = Math.max(worst, latency);
        }
      }
    }),
  );
  return { perSecond: reads / SECONDS, timeouts, worst };
}

function nested(depth, width) {
  let text = Array.from({ length: width }, (_, i) => `name.eq.n${i}`).join(',');
  for (let i = 0; i < depth; i++) text = `or(${text},name.like.*${i}*)`;
  return `(${text})`;
}

function rawSend(url, head, bytes = '', holdMs = 0) {
  const { hostname, port } = new URL(url);
  return new Promise((resolve) => {
    const socket = connect(Number(port), hostname);
    socket.on('error', () => resolve());
    socket.on('close', () => resolve());
    socket.on('data', () => undefined);
    socket.write(head);
    if (bytes) socket.write(bytes);
    if (holdMs) setTimeout(() => socket.destroy(), holdMs);
  });
}

// One attacker: its worst requests, one after another, until stopped.
async function attack(url, key, token, project, stop) {
  const headers = { apikey: key, Authorization: `Bearer ${token}` };
  const requests = [
    // The costliest filter the default limits accept: 8 levels, close to 200 conditions, LIKE at each level.
    () => fetch(`${url}/rest/v1/sheets?project_id=eq.${project}&or=${encodeURIComponent(nested(7, 180))}`, { headers }),
    () => fetch(`${url}/rest/v1/sheets?or=${encodeURIComponent(nested(2000, 1))}`, { headers }),
    () => fetch(`${url}/rest/v1/sheets?select=${Array.from({ length: 64 }, (_, i) => `a${i}:calibration`).join(',')}`, { headers }),
    () => fetch(`${url}/rest/v1/sheets?name=in.(${'x,'.repeat(30000)}y)`, { headers }),
    () =>
      rawSend(url, `POST /storage/v1/object/drawings/${project}/x.pdf HTTP/1.1\r\nHost: x\r\napikey: ${key}\r\nContent-Length: 100000000\r\n\r\n`, Buffer.alloc(256 * 1024)),
    // A request that never finishes arriving, held for a while.
    () => rawSend(url, `GET /rest/v1/sheets HTTP/1.1\r\nHost: x\r\napikey: ${key}\r\n`, '', 1500),
  ];
  // Slow senders are not waited for (up to 4 at once per attacker): they hold their connections.
  const pending = new Set();
  let sent = 0;
  while (!stop.done) {
    const request = Promise.resolve(requests[sent % requests.length]())
      .then((response) => response?.arrayBuffer?.())
      .catch(() => undefined);
    sent += 1;
    if (sent % requests.length >= 4 || sent % requests.length === 0) {
      pending.add(request);
      request.finally(() => pending.delete(request));
      if (pending.size >= 4) await Promise.race(pending);
    } else {
      await request;
    }
  }
  await Promise.all(pending);
  return sent;
}

async function run(label, options) {
  const server = await startServer(options);
  try {
    const { token, project } = await prepare(server.url, server.key);
    await measure(server.url, server.key, token, project); // warm-up
    const alone = await measure(server.url, server.key, token, project);
    const stop = { done: false };
    const attackers = Array.from({ length: ATTACKERS }, () => attack(server.url, server.key, token, project, stop));
    const attacked = await measure(server.url, server.key, token, project);
    stop.done = true;
    const hostile = (await Promise.all(attackers)).reduce((a, b) => a + b, 0);
    const share = (100 * attacked.perSecond) / alone.perSecond;
    console.log(`== ${label}`);
    console.log(`  ordinary reads alone:        ${alone.perSecond.toFixed(0)}/s (worst ${alone.worst.toFixed(0)} ms)`);
    console.log(`  with ${ATTACKERS} hostile clients:     ${attacked.perSecond.toFixed(0)}/s (worst ${attacked.worst.toFixed(0)} ms, ${hostile} hostile requests)`);
    console.log(`  kept: ${share.toFixed(0)} % of the rate (goal ≥ 80 %), timed-out reads: ${attacked.timeouts} (goal 0)`);
  } finally {
    server.stop();
  }
}

await run('SQLite', {});
if (process.env.VERIDRAFT_BENCH_POSTGRES) await run('PostgreSQL', { database: process.env.VERIDRAFT_BENCH_POSTGRES });
