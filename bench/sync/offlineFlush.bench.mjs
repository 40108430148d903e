// The offline flush: 1,000 operations made offline (adds, edits and deletes over 20 sheets), each
// kept on the device the way autosave keeps it, then flushed to a local veridraft-server while the
// network is cut and restored three times. Prints the flush's seconds, the bytes written to the
// store per operation, and how many operations reached the server (none may be lost).
// Goal: < 5 s for the flush.
import { startServer } from '../common/server.mjs';
import { importClientModule } from '../editor/clientModules.mjs';
import { importClientSource } from '../editor/clientSource.mjs';

const SHEETS = 20;
const SEEDED = 20; // markups per sheet on the server before going offline
const OPS_PER_SHEET = 50; // 25 adds, 15 edits, 10 deletes
const CUTS = 3;

const { createClient } = await importClientModule('@supabase/supabase-js');
const { default: ws } = await importClientModule('ws');
const { OfflineCache } = await importClientSource('sync/offline/offlineCache.ts');
const { saveOfflineMarkups } = await importClientSource('sync/offline/offlineEdits.ts');
const { flushAll } = await importClientSource('sync/offline/offlineFlush.ts');
const { snapshotOf } = await importClientSource('editor/annotations/snapshot.ts');

/** The device store for the benchmark: values kept by structured copy, bytes counted as written. */
function countingStore() {
  const kv = new Map();
  const blobs = new Map();
  const counter = { bytes: 0 };
  const size = (value) => Buffer.byteLength(JSON.stringify(value) ?? '');
  return {
    counter,
    store: {
      blobBackend: 'idb',
      get: async (key) => structuredClone(kv.get(key)),
      set: async (key, value) => {
        counter.bytes += size(value) + key.length;
        kv.set(key, structuredClone(value));
      },
      delete: async (key) => void kv.delete(key),
      keys: async (prefix) => [...kv.keys()].filter((k) => k.startsWith(prefix)).sort(),
      blobPut: async (key, bytes) => void blobs.set(key, bytes),
      blobGet: async (key) => blobs.get(key),
      blobDelete: async (key) => void blobs.delete(key),
      requestPersistent: async () => false,
      persisted: async () => false,
      estimate: async () => ({ usageBytes: 0, quotaBytes: 0 }),
    },
  };
}

function markup(id, label, at, userId) {
  return {
    id, type: 'rect', source: 'user', status: 'active', pageIndex: 0, fileId: 'f0', layer: '기본', label, author: userId,
    geometry: { type: 'rect', points: [{ x: 10, y: 10 }, { x: 60, y: 40 }] },
    style: { strokeColor: '#e5484d', strokeWidth: 2 }, createdAt: at, updatedAt: at,
  };
}

/** A fetch that fails while the network is cut. */
function cuttableFetch() {
  const state = { cut: false, refused: 0 };
  const fetcher = async (...args) => {
    if (state.cut) {
      state.refused += 1;
      throw new TypeError('fetch failed (network cut)');
    }
    return fetch(...args);
  };
  return { state, fetcher };
}

const server = await startServer();
try {
  const network = cuttableFetch();
  const client = createClient(server.url, server.key, {
    auth: { persistSession: false, autoRefreshToken: false }, realtime: { transport: ws }, global: { fetch: network.fetcher },
  });
  const signUp = await client.auth.signUp({ email: `bench-flush-${Date.now()}@example.com`, password: 'correct horse 1' });
  if (signUp.error) throw signUp.error;
  const userId = signUp.data.user.id;
  const project = (await client.from('projects').insert({ name: 'Flush bench' }).select('id').single()).data.id;
  const { store, counter } = countingStore();
  const cache = new OfflineCache(store);
  const sheets = [];
  for (let s = 0; s < SHEETS; s++) {
    const sheetId = (await client.from('sheets').insert({ project_id: project, name: `S${s}`, sheet_no: `S-${s}`, version_no: 1 }).select('id').single()).data.id;
    const at = new Date(Date.UTC(2026, 0, 1)).toISOString();
    const seeded = Array.from({ length: SEEDED }, (_, i) => markup(`s${s}-m${i}`, `기존 ${i}`, at, userId));
    const rows = await client.rpc('save_markups', {
      p_sheet: sheetId,
      p_rows: seeded.map((a) => ({ ann_id: a.id, kind: a.type, payload: a, page_index: 0, layer: a.layer, review_status: 'none' })),
      p_removed: [],
    });
    if (rows.error) throw rows.error;
    const loaded = (await client.from('markups').select('ann_id, updated_at').eq('sheet_id', sheetId)).data;
    const server = new Map(loaded.map((r) => [r.ann_id, r.updated_at]));
    sheets.push({ sheetId, own: seeded.map((a) => ({ ...a, updatedAt: server.get(a.id) })) });
  }

  // Offline: every operation is one autosave into the device store.
  counter.bytes = 0;
  let ops = 0;
  const expectedLive = new Map();
  for (const sheet of sheets) {
    const binding = { sheetId: sheet.sheetId, projectId: project, userId };
    const serverSnapshot = snapshotOf(sheet.own);
    let own = sheet.own;
    for (let k = 0; k < OPS_PER_SHEET; k++) {
      const at = new Date(Date.now() + ops).toISOString();
      if (k < 25) own = [...own, markup(`${sheet.sheetId}-new${k}`, `추가 ${k}`, at, userId)];
      else if (k < 40) own = own.map((a, i) => (i === k - 25 ? { ...a, label: `수정 ${k}`, updatedAt: at } : a));
      else own = own.filter((a) => a.id !== `s${sheets.indexOf(sheet)}-m${19 - (k - 40)}`);
      await saveOfflineMarkups(cache, binding, own, serverSnapshot);
      ops += 1;
    }
    expectedLive.set(sheet.sheetId, own);
  }
  const bytesPerOp = counter.bytes / ops;

  // Back online: flush, with the network cut and restored three times while it runs.
  const started = performance.now();
  let cuts = 0;
  const cutter = setInterval(() => {
    if (cuts >= CUTS && !network.state.cut) return clearInterval(cutter);
    if (!network.state.cut) cuts += 1;
    network.state.cut = !network.state.cut;
  }, 60);
  let rounds = 0;
  while ((await cache.listDirty()).length > 0 && rounds < 50) {
    rounds += 1;
    await flushAll({ client, cache, userId });
  }
  const seconds = (performance.now() - started) / 1000;
  clearInterval(cutter);
  network.state.cut = false;

  // Count what reached the server.
  let lost = 0;
  for (const [sheetId, own] of expectedLive) {
    const live = (await client.from('markups').select('ann_id, payload').eq('sheet_id', sheetId).is('deleted_at', null)).data;
    const onServer = new Map(live.map((r) => [r.ann_id, r.payload.label]));
    for (const a of own) if (onServer.get(a.id) !== a.label) lost += 1;
    lost += [...onServer.keys()].filter((id) => !own.some((a) => a.id === id)).length;
  }
  console.log(`offline operations: ${ops} over ${SHEETS} sheets`);
  console.log(`bytes written to the store per operation: ${Math.round(bytesPerOp)}`);
  console.log(`flush: ${seconds.toFixed(2)} s in ${rounds} round(s), network cut ${cuts} times (${network.state.refused} requests refused)`);
  console.log(`operations lost: ${lost} (goal 0); flush goal < 5 s`);
} finally {
  await server.stop();
}
