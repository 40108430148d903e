// Dashboard project list: one user with 200 projects and 5,000 sheets (plus members and pending
// invitations). Times the server side of the queries the dashboard makes on load — the project
// rows, then in parallel the current sheets, members, pending invitations and member identities of
// those projects — over HTTP from Node. Goal for the whole first paint: ≤ 1 s (the client's paint
// half is measured with the client).
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const top = new URL('../..', import.meta.url).pathname;
const PROJECTS = 200;
const SHEETS = 5000;
const ROUNDS = 15;

async function run(postgres) {
  const dataDir = mkdtempSync(join(tmpdir(), 'vd-bench-projects-'));
  const args = ['--listen', '127.0.0.1:0', '--data', dataDir];
  if (postgres) args.push('--database', postgres);
  const server = spawn(join(top, 'build/server/veridraft-server'), args, { stdio: ['ignore', 'pipe', 'ignore'] });
  const { url, key } = await new Promise((resolve, reject) => {
    let out = '';
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const running = /running at (\S+)\nPublishable key: (\S+)/.exec(out);
      if (running) resolve({ url: running[1], key: running[2] });
    });
    server.on('exit', () => reject(new Error('the server stopped')));
  });

  async function call(method, path, body, token) {
    const response = await fetch(url + path, {
      method,
      headers: { apikey: key, 'Content-Type': 'application/json', Prefer: 'return=representation',
        ...(token ? { Authorization: `Bearer ${token}` } : {}) },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    if (!response.ok) throw new Error(`${path}: ${response.status} ${await response.text()}`);
    return response.json();
  }

  async function signUp(name) {
    const session = await call('POST', '/auth/v1/signup', { email: `${name}-${Date.now()}@example.com`, password: 'correct horse 1', data: { name } });
    return { token: session.access_token, id: session.user.id };
  }

  try {
    const [owner, colleague] = [await signUp('owner'), await signUp('colleague')];
    const projects = await call('POST', '/rest/v1/projects',
      Array.from({ length: PROJECTS }, (_, i) => ({ name: `현장 ${i}`, site: '서울', code: `P-${i}` })), owner.token);
    const ids = projects.map((project) => project.id);
    await call('POST', '/rest/v1/project_members', ids.map((id) => ({ project_id: id, user_id: colleague.id, role: 'editor' })), owner.token);
    await call('POST', '/rest/v1/invitations', ids.map((id, i) => ({ project_id: id, email: `guest${i}@example.com`, role: 'viewer' })), owner.token);
    for (let start = 0; start < SHEETS; start += 1000) {
      await call('POST', '/rest/v1/sheets', Array.from({ length: 1000 }, (_, i) => {
        const n = start + i;
        return { project_id: ids[n % PROJECTS], name: `도면 ${n}`, sheet_no: `A-${n}`, version_no: 1, is_current: true,
          storage_path: `${ids[n % PROJECTS]}/s${n}__v1.pdf`, thumbnail_path: `${ids[n % PROJECTS]}/thumb_s${n}.jpg` };
      }), owner.token);
    }

    const inList = `in.(${ids.join(',')})`;
    const parts = { projects: [], sheets: [], members: [], invitations: [], identities: [] };
    const timed = async (name, request) => {
      const started = performance.now();
      const result = await request;
      parts[name].push(performance.now() - started);
      return result;
    };
    const get = (path) => call('GET', path, undefined, owner.token);
    const timings = [];
    let counts;
    for (let round = 0; round < ROUNDS; round += 1) {
      const started = performance.now();
      const rows = await timed('projects', get('/rest/v1/projects?select=*&order=updated_at.desc'));
      const [sheets, members, invitations, identities] = await Promise.all([
        timed('sheets', get(`/rest/v1/sheets?select=*&project_id=${inList}&is_current=eq.true&order=created_at.asc`)),
        timed('members', get(`/rest/v1/project_members?select=*&project_id=${inList}`)),
        timed('invitations', get(`/rest/v1/invitations?select=*&project_id=${inList}&status=eq.pending`)),
        timed('identities', call('POST', '/rest/v1/rpc/project_member_identities', {}, owner.token)),
      ]);
      timings.push(performance.now() - started);
      counts = [rows.length, sheets.length, members.length, invitations.length, identities.length];
    }
    timings.sort((a, b) => a - b);
    const median = timings[Math.floor(ROUNDS / 2)];
    const worst = timings[ROUNDS - 1];
    const database = postgres ? 'PostgreSQL' : 'SQLite';
    console.log(`dashboard project list (${database}): ${counts[0]} projects, ${counts[1]} sheets, ${counts[2]} members, ` +
      `${counts[3]} invitations, ${counts[4]} identities — server round median ${median.toFixed(0)} ms, worst ${worst.toFixed(0)} ms (goal: first paint ≤ 1000 ms)`);
    const medians = Object.entries(parts).map(([name, values]) => `${name} ${values.sort((a, b) => a - b)[Math.floor(values.length / 2)].toFixed(0)} ms`);
    console.log(`  per query (median): ${medians.join(', ')}`);
  } finally {
    server.kill();
    rmSync(dataDir, { recursive: true, force: true });
  }
}

await run(undefined);
if (process.env.VERIDRAFT_BENCH_POSTGRES) await run(process.env.VERIDRAFT_BENCH_POSTGRES);
