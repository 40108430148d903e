// Carrying 2,000 markups to a new version whose page is twice the size (every point moved by the
// engine's carry transform): the server's time for carry_forward_markups, p50 and p99, on SQLite
// and, when the benchmark runner started one, on PostgreSQL.
import { startServer } from '../common/server.mjs';
import { importClientModule } from '../editor/clientModules.mjs';

const MARKUPS = 2000;
const ROUNDS = 12;
const A3 = { width: 1190, height: 842, rotation: 0 };
const A1 = { width: 2380, height: 1684, rotation: 0 };

const { createClient } = await importClientModule('@supabase/supabase-js');
const { default: ws } = await importClientModule('ws');

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];

async function run(database) {
  const server = await startServer({ database });
  try {
    const client = createClient(server.url, server.key, { auth: { persistSession: false, autoRefreshToken: false }, realtime: { transport: ws } });
    const signUp = await client.auth.signUp({ email: `carry-${Date.now()}@example.com`, password: 'correct horse 1' });
    if (signUp.error) throw signUp.error;
    const project = (await client.from('projects').insert({ name: 'Carry bench' }).select('id').single()).data.id;
    const sheet = async (version) => {
      const { data, error } = await client
        .from('sheets')
        .insert({ project_id: project, name: 'A-1', sheet_no: 'A-1', version_no: version, is_current: version === 1, file_type: 'pdf' })
        .select('id')
        .single();
      if (error) throw error;
      return data.id;
    };
    const from = await sheet(1);
    const rows = Array.from({ length: MARKUPS }, (_, i) => ({
      sheet_id: from,
      project_id: project,
      ann_id: `m-${i}`,
      kind: 'polygon',
      page_index: i % 4,
      payload: { id: `m-${i}`, type: 'polygon', pageIndex: i % 4, geometry: { type: 'polygon', points: Array.from({ length: 6 }, (_, k) => ({ x: i + k * 10, y: i * 2 + k })) }, style: {} },
    }));
    for (let at = 0; at < rows.length; at += 500) {
      const { error } = await client.from('markups').insert(rows.slice(at, at + 500));
      if (error) throw error;
    }
    const times = [];
    for (let round = 0; round < ROUNDS; round++) {
      const to = await sheet(round + 2);
      const start = performance.now();
      const { data, error } = await client.rpc('carry_forward_markups', { p_from_sheet: from, p_to_sheet: to, p_from_page: A3, p_to_page: A1 });
      times.push(performance.now() - start);
      if (error) throw error;
      if (data !== MARKUPS) throw new Error(`carried ${data}, not ${MARKUPS}`);
    }
    times.sort((a, b) => a - b);
    console.log(`carry ${MARKUPS} markups with a scale change (${database ? 'PostgreSQL' : 'SQLite'}): p50 ${percentile(times, 50).toFixed(0)} ms · p99 ${percentile(times, 99).toFixed(0)} ms`);
  } finally {
    server.stop();
  }
}

await run(undefined);
if (process.env.VERIDRAFT_BENCH_POSTGRES) await run(process.env.VERIDRAFT_BENCH_POSTGRES);
