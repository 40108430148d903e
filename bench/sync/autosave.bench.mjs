// Autosave of a sheet holding 2,000 of the user's own markups after one change: the client's time to
// run the change test and build the rows, and the time from the change to "저장됨" (the 700 ms
// delay, then the save against a local veridraft-server). The change set (one request, the changed
// rows only) beside the whole-list save it replaced. Goal: ≤ 300 ms after the delay.
import { startServer } from '../common/server.mjs';
import { importClientModule, medianMs } from '../editor/clientModules.mjs';
import { importClientSource } from '../editor/clientSource.mjs';

const MARKUPS = 2000;
const ROUNDS = 5;

const { createClient } = await importClientModule('@supabase/supabase-js');
const { default: ws } = await importClientModule('ws');
const { annotationToRow, ownMarkupsOfFile } = await importClientSource('sync/markupRows.ts');
const { changesSince, hasChanged, snapshotOf } = await importClientSource('editor/annotations/snapshot.ts');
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
    const ownRows = (rows) => rows.map((a) => ({ ...annotationToRow(a, sheetId, project), deleted_at: null }));
    const wholeClientMs = await medianMs(20, () => {
      const own = ownMarkupsOfFile(changed, userId, 'f0');
      if (!hasChanged(own, snapshot)) throw new Error('no change seen');
      ownRows(own);
    });
    const changeClientMs = await medianMs(20, () => {
      const { changed: edits } = changesSince(ownMarkupsOfFile(changed, userId, 'f0'), snapshot);
      if (edits.length !== 1) throw new Error('no change seen');
      ownRows(edits);
    });

    // The whole-list save the change set replaced: the same persistence without the change-set writer.
    const { onSaveMarkupChanges: _changeSet, ...wholeList } = persistence;
    const saveRounds = async (target) => {
      const totals = [];
      const saves = [];
      for (let round = 0; round < ROUNDS; round++) {
        let fired = 0;
        const timed = {
          ...target,
          onPersistMarkups: (records, known) => { fired = performance.now(); return target.onPersistMarkups(records, known); },
          ...(target.onSaveMarkupChanges && {
            onSaveMarkupChanges: (changes, share) => { fired = performance.now(); return target.onSaveMarkupChanges(changes, share); },
          }),
        };
        let done;
        const saved = new Promise((resolve) => { done = resolve; });
        const autosave = new MarkupAutosave({ persistence: timed, userId, onStatus: (s) => s === 'saved' && done(performance.now()) });
        autosave.seed(list, 'f0');
        list = list.map((a, i) => (i === rounds ? { ...a, label: `변경 ${rounds}`, updatedAt: new Date().toISOString() } : a));
        rounds += 1;
        const start = performance.now();
        autosave.update({ annotations: list, fileId: 'f0', loaded: true, readOnly: false, online: true });
        const end = await saved;
        totals.push(end - start);
        saves.push(end - fired);
      }
      return { save: median(saves), total: median(totals) };
    };
    let rounds = 0;
    const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
    const changeSet = await saveRounds(persistence);
    const whole = await saveRounds(wholeList);
    console.log(`${postgres ? 'PostgreSQL' : 'SQLite'} · markups: ${MARKUPS} own, one changed`);
    console.log(`client change test + rows: change set ${changeClientMs.toFixed(1)} ms, whole list ${wholeClientMs.toFixed(1)} ms (median of 20)`);
    console.log(`save after the ${AUTOSAVE_DELAY_MS} ms delay until 저장됨: change set ${changeSet.save.toFixed(1)} ms, ` +
      `whole list ${whole.save.toFixed(1)} ms (replaced) (median of ${ROUNDS}; goal ≤ 300 ms)`);
    console.log(`change until 저장됨, delay included: change set ${changeSet.total.toFixed(1)} ms, whole list ${whole.total.toFixed(1)} ms`);
  } finally {
    server.stop();
  }
}

await run(null);
if (process.env.VERIDRAFT_BENCH_POSTGRES) await run(process.env.VERIDRAFT_BENCH_POSTGRES);
