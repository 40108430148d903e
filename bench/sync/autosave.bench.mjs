// Autosave of a sheet holding 2,000 of the user's own markups after one change: the client's time to
// run the change test and build the rows, and the time from the change to "저장됨" (the 700 ms
// delay, then the persist against a local veridraft-server). Goal: ≤ 300 ms after the delay.
import { startServer } from '../common/server.mjs';
import { importClientModule, medianMs } from '../editor/clientModules.mjs';
import { importClientSource } from '../editor/clientSource.mjs';

const MARKUPS = 2000;
const ROUNDS = 5;

const { createClient } = await importClientModule('@supabase/supabase-js');
const { default: ws } = await importClientModule('ws');
const { annotationToRow, hasChanged, snapshotOf, ownMarkupsOfFile } = await importClientSource('sync/markupRows.ts');
const { MarkupAutosave, AUTOSAVE_DELAY_MS } = await importClientSource('sync/markupAutosave.ts');
const { sheetPersistence } = await importClientSource('sync/sheetPersistence.ts');

function markup(i, at) {
  return {
    id: `m-${i}`, type: i % 3 === 0 ? 'measurement' : 'rect', source: 'user', status: 'active', pageIndex: i % 4, fileId: 'f0',
    sheetId: `f0:${i % 4}`, layer: '기본', label: `마크업 ${i}`,
    geometry: { type: i % 3 === 0 ? 'polygon' : 'rect', points: Array.from({ length: 6 }, (_, k) => ({ x: i + k * 10, y: i * 2 + k })) },
    style: { strokeColor: '#e5484d', strokeWidth: 2, fillColor: '#e5484d', fillOpacity: 0.12 },
    payload: i % 3 === 0 ? { measurement: { type: 'area', value: 12.5, unit: 'm2' } } : null,
    createdAt: at, updatedAt: at,
  };
}

async function run(postgres) {
  const server = await startServer({ database: postgres });
  try {
    const client = createClient(server.url, server.key, {
      auth: { persistSession: false, autoRefreshToken: false }, realtime: { transport: ws },
    });
    const signUp = await client.auth.signUp({ email: `bench-${Date.now()}@example.com`, password: 'correct horse 1' });
    if (signUp.error) throw signUp.error;
    const userId = signUp.data.user.id;
    const project = (await client.from('projects').insert({ name: 'Bench' }).select('id').single()).data.id;
    const sheetId = (await client.from('sheets').insert({ project_id: project, name: 'A', sheet_no: 'A-1', version_no: 1 }).select('id').single()).data.id;
    const persistence = sheetPersistence(client, { sheetId, projectId: project, userId });

    let list = Array.from({ length: MARKUPS }, (_, i) => markup(i, new Date(Date.UTC(2026, 0, 1, 0, 0, i)).toISOString()));
    await persistence.onPersistMarkups(list);

    const snapshot = snapshotOf(list);
    const changed = [...list];
    changed[7] = { ...changed[7], updatedAt: new Date().toISOString() };
    const clientMs = await medianMs(20, () => {
      const own = ownMarkupsOfFile(changed, userId, 'f0');
      if (!hasChanged(own, snapshot)) throw new Error('no change seen');
      own.map((a) => ({ ...annotationToRow(a, sheetId, project), deleted_at: null }));
    });

    const totals = [];
    const saves = [];
    for (let round = 0; round < ROUNDS; round++) {
      let fired = 0;
      const timed = {
        ...persistence,
        onPersistMarkups: (records, known) => { fired = performance.now(); return persistence.onPersistMarkups(records, known); },
      };
      let done;
      const saved = new Promise((resolve) => { done = resolve; });
      const autosave = new MarkupAutosave({ persistence: timed, userId, onStatus: (s) => s === 'saved' && done(performance.now()) });
      autosave.seed(list, 'f0');
      list = list.map((a, i) => (i === round ? { ...a, label: `변경 ${round}`, updatedAt: new Date().toISOString() } : a));
      const start = performance.now();
      autosave.update({ annotations: list, fileId: 'f0', loaded: true, readOnly: false, online: true });
      const end = await saved;
      totals.push(end - start);
      saves.push(end - fired);
    }
    const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
    console.log(`${postgres ? 'PostgreSQL' : 'SQLite'} · markups: ${MARKUPS} own, one changed`);
    console.log(`client change test + rows: ${clientMs.toFixed(1)} ms (median of 20)`);
    console.log(`save after the ${AUTOSAVE_DELAY_MS} ms delay until 저장됨: ${median(saves).toFixed(1)} ms (median of ${ROUNDS}; goal ≤ 300 ms)`);
    console.log(`change until 저장됨, delay included: ${median(totals).toFixed(1)} ms`);
  } finally {
    server.stop();
  }
}

await run(null);
if (process.env.VERIDRAFT_BENCH_POSTGRES) await run(process.env.VERIDRAFT_BENCH_POSTGRES);
