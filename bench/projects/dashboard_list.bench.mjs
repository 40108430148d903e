// Dashboard project list: one user with 200 projects and 5,000 sheets (plus members and pending
// invitations). Times the server side of the queries the dashboard makes on load — the project
// rows, then in parallel the current sheets, members, pending invitations and member identities of
// those projects — over HTTP from Node. Goal for the whole first paint: ≤ 1 s (the client's paint
// half is measured with the client).
import { seedDashboard, startBenchServer } from './seedDashboard.mjs';

const ROUNDS = 15;

async function run(postgres) {
  const api = await startBenchServer({ postgres });
  const { call } = api;
  try {
    const { owner, ids } = await seedDashboard(api);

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
    api.stop();
  }
}

await run(undefined);
if (process.env.VERIDRAFT_BENCH_POSTGRES) await run(process.env.VERIDRAFT_BENCH_POSTGRES);
