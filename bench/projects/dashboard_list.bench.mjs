// Dashboard project list: one user with 200 projects and 5,000 sheets (plus members and pending
// invitations). Times the server side of the queries the dashboard makes on load — in one parallel
// round the project rows, the sheet overview (counts, sets, covers), members, pending invitations
// and member identities — over HTTP from Node, beside the way it replaced: the project rows first,
// then the others by project id with every current sheet row. Goal for the whole first paint: ≤ 1 s (the
// client's paint half is measured with the client).
import { seedDashboard, startBenchServer } from './seedDashboard.mjs';

const ROUNDS = 15;

async function run(postgres) {
  const api = await startBenchServer({ postgres });
  const { call } = api;
  try {
    const { owner, ids } = await seedDashboard(api);

    const inList = `in.(${ids.join(',')})`;
    const get = (path) => call('GET', path, undefined, owner.token);
    const post = (path, body) => call('POST', path, body, owner.token);
    const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
    const database = postgres ? 'PostgreSQL' : 'SQLite';
    const projectRows = () => get('/rest/v1/projects?select=*&order=updated_at.desc');
    const identities = () => post('/rest/v1/rpc/project_member_identities', {});
    // Read whole in pages of the server's 1,000 rows, one after the other, as the client did.
    const sheetRows = async () => {
      const rows = [];
      for (let offset = 0; ; offset += 1000) {
        const page = await get(`/rest/v1/sheets?select=id,project_id,name,code,set_name,scale,thumbnail_path&project_id=${inList}` +
          `&is_current=eq.true&order=created_at.asc,id.asc&limit=1000&offset=${offset}`);
        rows.push(...page);
        if (page.length < 1000) return rows;
      }
    };
    const ways = {
      // Every list at once; the access rules keep them to the user's projects.
      'one round, sheet overview': async (timed) => {
        const [rows, sheets, members, invitations, people] = await Promise.all([
          timed('projects', projectRows()),
          timed('sheets', post('/rest/v1/rpc/project_sheet_overview', {})),
          timed('members', get('/rest/v1/project_members?select=*')),
          timed('invitations', get('/rest/v1/invitations?select=*&status=eq.pending')),
          timed('identities', identities()),
        ]);
        return [rows.length, sheets.reduce((n, row) => n + row.sheet_count, 0), members.length, invitations.length, people.length];
      },
      'project ids first, then every sheet row (replaced)': async (timed) => {
        const rows = await timed('projects', projectRows());
        const [sheets, members, invitations, people] = await Promise.all([
          timed('sheets', sheetRows()),
          timed('members', get(`/rest/v1/project_members?select=*&project_id=${inList}`)),
          timed('invitations', get(`/rest/v1/invitations?select=*&project_id=${inList}&status=eq.pending`)),
          timed('identities', identities()),
        ]);
        return [rows.length, sheets.length, members.length, invitations.length, people.length];
      },
    };
    for (const [way, round] of Object.entries(ways)) {
      const parts = { projects: [], sheets: [], members: [], invitations: [], identities: [] };
      const timed = async (name, request) => {
        const started = performance.now();
        const result = await request;
        parts[name].push(performance.now() - started);
        return result;
      };
      const timings = [];
      let counts;
      for (let i = 0; i < ROUNDS; i += 1) {
        const started = performance.now();
        counts = await round(timed);
        timings.push(performance.now() - started);
      }
      console.log(`dashboard project list (${database}, ${way}): ${counts[0]} projects, ${counts[1]} sheets, ${counts[2]} members, ` +
        `${counts[3]} invitations, ${counts[4]} identities — server round median ${median(timings).toFixed(0)} ms, ` +
        `worst ${Math.max(...timings).toFixed(0)} ms (goal: first paint ≤ 1000 ms)`);
      const medians = Object.entries(parts).map(([name, values]) => `${name} ${median(values).toFixed(0)} ms`);
      console.log(`  per query (median): ${medians.join(', ')}`);
    }
  } finally {
    api.stop();
  }
}

await run(undefined);
if (process.env.VERIDRAFT_BENCH_POSTGRES) await run(process.env.VERIDRAFT_BENCH_POSTGRES);
