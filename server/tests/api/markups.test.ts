import { beforeAll, describe, expect, it } from 'vitest';
import type { SupabaseClient } from '@supabase/supabase-js';
import { drawable, projectWith, sheetIn, useBackend, type TestUser } from './fixture';

const backend = useBackend();

interface Annotation {
  id: string;
  type: string;
  pageIndex: number;
  updatedAt: string;
  label?: string;
  reviewStatus?: string;
}

let clock = Date.now();
function annotation(id: string, label = id): Annotation {
  clock += 1000;
  return { ...drawable(id), id, type: 'rect', pageIndex: 0, updatedAt: new Date(clock).toISOString(), label };
}
function edited(record: Annotation, label: string): Annotation {
  clock += 1000;
  return { ...record, label, updatedAt: new Date(clock).toISOString() };
}

async function rpc(client: SupabaseClient, name: string, args: Record<string, unknown>): Promise<unknown> {
  const { data, error } = await client.rpc(name, args);
  if (error) throw new Error(`${name}: ${error.message}`);
  return data;
}

// The client's persist in server-diff mode: revive, upsert the whole own list, soft-delete the
// own rows that are no longer in it.
async function persist(user: TestUser, sheet: string, project: string, records: Annotation[]) {
  const ids = records.map((record) => record.id);
  if (ids.length) await rpc(user.client, 'revive_markups', { p_sheet: sheet, p_ann_ids: ids });
  const rows = records.map((record) => ({
    sheet_id: sheet,
    project_id: project,
    ann_id: record.id,
    kind: record.type,
    payload: record,
    page_index: record.pageIndex,
    layer: '기본',
    review_status: record.reviewStatus ?? 'none',
    deleted_at: null,
  }));
  const upsert = await user.client.from('markups').upsert(rows, { onConflict: 'sheet_id,ann_id' }).select('id');
  if (upsert.error) throw new Error(`upsert: ${upsert.error.message}`);
  const live = await user.client.from('markups').select('id, ann_id').eq('sheet_id', sheet).eq('author', user.id).is('deleted_at', null);
  const gone = (live.data ?? []).filter((row) => !ids.includes(row.ann_id)).map((row) => row.id);
  const softDeleted = gone.length ? await rpc(user.client, 'soft_delete_markups', { p_ids: gone }) : 0;
  return { upserted: upsert.data!.length, softDeleted, upsertedIds: upsert.data!.map((row) => row.id as string) };
}

// The editor's autosave: only the records changed since the last save and the ids removed since.
async function saveChanges(user: TestUser, sheet: string, changed: Annotation[], removed: string[] = []) {
  const rows = changed.map((record) => ({
    ann_id: record.id,
    kind: record.type,
    payload: record,
    page_index: record.pageIndex,
    layer: '기본',
    review_status: record.reviewStatus ?? 'none',
  }));
  return (await rpc(user.client, 'save_markups', { p_sheet: sheet, p_rows: rows, p_removed: removed })) as {
    written: { id: string; ann_id: string }[];
    deleted: number;
  };
}

async function liveLabels(client: SupabaseClient, sheet: string): Promise<Record<string, string>> {
  const { data } = await client.from('markups').select('ann_id, payload').eq('sheet_id', sheet).is('deleted_at', null);
  return Object.fromEntries((data ?? []).map((row) => [row.ann_id, row.payload.label]));
}

async function sheetCounts(client: SupabaseClient, sheet: string) {
  const { data } = await client.from('sheets').select('markup_count, review_status_counts').eq('id', sheet).single();
  return data;
}

describe('markup rows', () => {
  let owner: TestUser, editor: TestUser, reviewer: TestUser;
  let project: string;

  beforeAll(async () => {
    [owner, editor, reviewer] = await Promise.all([backend.user('Owner'), backend.user('Editor'), backend.user('Reviewer')]);
    project = await projectWith(owner, [
      [editor, 'editor'],
      [reviewer, 'reviewer'],
    ]);
  });

  it('autosave writes, deletes by diff and revives the same row; counts follow', async () => {
    const sheet = await sheetIn(owner, project);
    const a = annotation('a'),
      b = annotation('b');
    const first = await persist(editor, sheet, project, [a, b]);
    expect(first.upserted).toBe(2);
    const { data: row } = await editor.client.from('markups').select('id, author, visibility').eq('sheet_id', sheet).eq('ann_id', 'a').single();
    expect(row).toMatchObject({ author: editor.id, visibility: 'private' });
    expect(await sheetCounts(owner.client, sheet)).toEqual({ markup_count: 2, review_status_counts: {} });

    expect((await persist(editor, sheet, project, [a])).softDeleted).toBe(1);
    expect(await sheetCounts(owner.client, sheet)).toMatchObject({ markup_count: 1 });

    await persist(editor, sheet, project, [a, b]);
    const { data: revived } = await editor.client.from('markups').select('id').eq('sheet_id', sheet).eq('ann_id', 'b').is('deleted_at', null).single();
    expect(revived).toBeTruthy();
    expect(await sheetCounts(owner.client, sheet)).toMatchObject({ markup_count: 2 });

    // Deleting by annotation, then undoing: the next autosave brings back the same row.
    expect(await rpc(editor.client, 'soft_delete_markups_by_ann', { p_sheet: sheet, p_ann_ids: ['a'] })).toBe(1);
    await persist(editor, sheet, project, [a, b]);
    const { data: same } = await editor.client.from('markups').select('id').eq('sheet_id', sheet).eq('ann_id', 'a').is('deleted_at', null).single();
    expect(same!.id).toBe(row!.id);
  });

  it('a stale autosave does not bring back a row the owner deleted, nor undo an owner edit', async () => {
    const sheet = await sheetIn(owner, project);
    const kept = annotation('kept'),
      doomed = annotation('doomed');
    await persist(editor, sheet, project, [kept, doomed]);
    await rpc(owner.client, 'publish_markups_by_ann', { p_sheet: sheet, p_ann_ids: ['kept', 'doomed'], p_publish: true });

    expect(await rpc(owner.client, 'soft_delete_markups_by_ann', { p_sheet: sheet, p_ann_ids: ['doomed'] })).toBe(1);
    const moved = edited(kept, 'moved by owner');
    expect(
      await rpc(owner.client, 'update_markup_content_by_ann', {
        p_sheet: sheet,
        p_ann_id: 'kept',
        p_payload: moved,
        p_kind: 'rect',
        p_page_index: 0,
        p_layer: '기본',
      }),
    ).toBe(1);

    // The author's editor still holds the old copies and saves them again.
    const stale = await persist(editor, sheet, project, [kept, doomed]);
    expect(stale.upserted).toBe(0);
    expect(await liveLabels(owner.client, sheet)).toEqual({ kept: 'moved by owner' });

    // Changing them again after the owner did wins.
    await persist(editor, sheet, project, [edited(kept, 'author again'), edited(doomed, 'restored')]);
    expect(await liveLabels(owner.client, sheet)).toEqual({ kept: 'author again', doomed: 'restored' });
  });

  it('keeps private rows to their author until published; reviews change the counts', async () => {
    const sheet = await sheetIn(owner, project);
    await persist(editor, sheet, project, [annotation('p1'), annotation('p2')]);
    expect(await liveLabels(reviewer.client, sheet)).toEqual({});

    expect(await rpc(editor.client, 'publish_markups_by_ann', { p_sheet: sheet, p_ann_ids: ['p1'], p_publish: true })).toBe(1);
    const { data: published } = await reviewer.client.from('markups').select('id, visibility, published_by, payload').eq('sheet_id', sheet);
    expect(published).toHaveLength(1);
    expect(published![0]!).toMatchObject({ visibility: 'published', published_by: editor.id });
    expect(published![0]!.payload.published_by).toBeUndefined();

    expect(await rpc(reviewer.client, 'set_markup_review', { p_ids: [published![0]!.id], p_status: 'approved' })).toBe(1);
    expect(await sheetCounts(owner.client, sheet)).toEqual({ markup_count: 2, review_status_counts: { approved: 1 } });
    const badStatus = await reviewer.client.rpc('set_markup_review', { p_ids: [published![0]!.id], p_status: 'bogus' });
    expect(badStatus.error?.code).toBe('P0001');
  });

  it('imports embedded markups once and recounts', async () => {
    const sheet = await sheetIn(owner, project);
    const args = {
      p_sheet: sheet,
      p_ann_id: 'emb',
      p_kind: 'text',
      p_payload: drawable('emb', { type: 'text' }),
      p_page_index: 1,
      p_layer: null,
      p_review_status: null,
      p_author: null,
    };
    expect(await rpc(owner.client, 'backfill_markup', args)).toBe(1);
    expect(await rpc(owner.client, 'backfill_markup', args)).toBe(0);
    expect(await rpc(owner.client, 'recount_sheet_markups', { p_sheet: sheet })).toBe(1);
    const { data } = await owner.client.from('markups').select('author, layer, page_index').eq('sheet_id', sheet).single();
    expect(data).toEqual({ author: null, layer: '기본', page_index: 1 });
    const forged = await editor.client.rpc('backfill_markup', { ...args, p_ann_id: 'emb2', p_author: owner.id });
    expect(forged.error?.code).toBe('42501');
  });

  it('refuses markup rows no client could draw, on every write path', async () => {
    const sheet = await sheetIn(owner, project);
    const row = (ann: string, payload: unknown) => ({ sheet_id: sheet, project_id: project, ann_id: ann, kind: 'rect', payload, page_index: 0 });
    const refusals = await Promise.all([
      editor.client.from('markups').insert(row('no-geometry', { id: 'no-geometry', type: 'rect', style: {} })),
      editor.client
        .from('markups')
        .upsert([row('ok', drawable('ok')), row('bad-point', drawable('bad-point', { geometry: { type: 'line', points: [{ x: 1 }] } }))], {
          onConflict: 'sheet_id,ann_id',
        }),
      editor.client.from('markups').insert(row('bad-style', drawable('bad-style', { style: 'red' }))),
      owner.client.rpc('backfill_markup', {
        p_sheet: sheet,
        p_ann_id: 'emb',
        p_kind: 'rect',
        p_payload: { id: 'emb' },
        p_page_index: 0,
        p_layer: null,
        p_review_status: null,
        p_author: null,
      }),
    ]);
    for (const refused of refusals) {
      expect(refused.error?.code).toBe('P0001');
      expect(refused.error?.message).toMatch(/^마크업 데이터가 올바르지 않습니다/);
    }
    // Nothing of a refused batch was kept.
    expect(await liveLabels(owner.client, sheet)).toEqual({});

    await persist(editor, sheet, project, [annotation('fine')]);
    const edit = await owner.client.rpc('update_markup_content_by_ann', {
      p_sheet: sheet,
      p_ann_id: 'fine',
      p_payload: { id: 'fine', geometry: null },
      p_kind: 'rect',
      p_page_index: 0,
      p_layer: '기본',
    });
    expect(edit.error?.code).toBe('P0001');
    const update = await editor.client
      .from('markups')
      .update({ payload: { id: 'fine' } })
      .eq('sheet_id', sheet)
      .eq('ann_id', 'fine');
    expect(update.error?.code).toBe('P0001');
    expect(await liveLabels(owner.client, sheet)).toEqual({ fine: 'fine' });
  });

  it('a change-set save writes and removes only what it names, revives own deletes, and leaves others alone', async () => {
    const sheet = await sheetIn(owner, project);
    const [a, b, c] = [annotation('a'), annotation('b'), annotation('c')];
    const first = await saveChanges(editor, sheet, [a, b, c]);
    expect(first.written.map((row) => row.ann_id).sort()).toEqual(['a', 'b', 'c']);
    expect(await sheetCounts(owner.client, sheet)).toMatchObject({ markup_count: 3 });

    // One edit and one removal: the untouched row keeps its row and is not rewritten.
    const { data: before } = await editor.client.from('markups').select('updated_at').eq('sheet_id', sheet).eq('ann_id', 'c').single();
    const second = await saveChanges(editor, sheet, [edited(a, 'a2')], ['b']);
    expect(second).toEqual({ written: [{ id: first.written.find((row) => row.ann_id === 'a')!.id, ann_id: 'a' }], deleted: 1 });
    expect(await liveLabels(editor.client, sheet)).toEqual({ a: 'a2', c: 'c' });
    const { data: after } = await editor.client.from('markups').select('updated_at').eq('sheet_id', sheet).eq('ann_id', 'c').single();
    expect(after).toEqual(before);
    expect(await sheetCounts(owner.client, sheet)).toMatchObject({ markup_count: 2 });

    // Undo of the removal: the same row comes back.
    const revived = await saveChanges(editor, sheet, [edited(b, 'b2')]);
    expect(revived.written[0]!.id).toBe(first.written.find((row) => row.ann_id === 'b')!.id);
    expect(await sheetCounts(owner.client, sheet)).toMatchObject({ markup_count: 3 });

    // Another member's row of the same annotation id is neither overwritten nor removed by it.
    await saveChanges(reviewer, sheet, [annotation('theirs')]);
    const foreign = await saveChanges(editor, sheet, [annotation('theirs')], ['theirs']);
    expect(foreign).toEqual({ written: [], deleted: 0 });
    const { data: theirs } = await reviewer.client.from('markups').select('author, deleted_at').eq('sheet_id', sheet).eq('ann_id', 'theirs').single();
    expect(theirs).toEqual({ author: reviewer.id, deleted_at: null });

    // A stale copy of a row the owner deleted stays deleted.
    await rpc(owner.client, 'publish_markups_by_ann', { p_sheet: sheet, p_ann_ids: ['c'], p_publish: true });
    await rpc(owner.client, 'soft_delete_markups_by_ann', { p_sheet: sheet, p_ann_ids: ['c'] });
    expect((await saveChanges(editor, sheet, [c])).written).toEqual([]);
    expect(Object.keys(await liveLabels(owner.client, sheet)).sort()).toEqual(['a', 'b', 'theirs']);
  });

  it('a change-set save is refused whole for an undrawable record, a viewer or a foreign sheet', async () => {
    const [viewer, outsider] = await Promise.all([backend.user(), backend.user()]);
    const sheet = await sheetIn(
      owner,
      await projectWith(owner, [
        [editor, 'editor'],
        [viewer, 'viewer'],
      ]),
    );
    const bad = { ...annotation('bad'), geometry: { type: 'line', points: [{ x: 1 }] } };
    const cases: [TestUser, Annotation[], string][] = [
      [editor, [annotation('fine'), bad], 'P0001'],
      [viewer, [annotation('v')], '42501'],
      [outsider, [annotation('o')], 'P0001'],
    ];
    for (const [user, records, code] of cases) {
      const rows = records.map((record) => ({ ann_id: record.id, kind: 'rect', payload: record, page_index: 0 }));
      const { error } = await user.client.rpc('save_markups', { p_sheet: sheet, p_rows: rows, p_removed: [] });
      expect(error?.code).toBe(code);
    }
    expect(await liveLabels(owner.client, sheet)).toEqual({});
  });

  it('refuses writes into another project', async () => {
    const sheet = await sheetIn(owner, project);
    const outsider = await backend.user();
    const otherProject = await projectWith(outsider);
    const crossed = await outsider.client.from('markups').insert({ sheet_id: sheet, project_id: otherProject, ann_id: 'x', payload: {} });
    expect(crossed.error?.code).toBe('42501');
  });
});

describe('sheet calibration', () => {
  let owner: TestUser;
  let project: string;
  beforeAll(async () => {
    owner = await backend.user();
    project = await projectWith(owner);
  });

  it('stores and removes one page key at a time', async () => {
    const sheet = await sheetIn(owner, project);
    await rpc(owner.client, 'set_sheet_calibration', { p_sheet: sheet, p_page: 0, p_cal: { pdfPointsPerMm: 2.835, label: '1:100' } });
    await rpc(owner.client, 'set_sheet_calibration', { p_sheet: sheet, p_page: 2, p_cal: { pdfPointsPerMm: 1.4 } });
    await rpc(owner.client, 'set_sheet_calibration', { p_sheet: sheet, p_page: 0, p_cal: null });
    const { data } = await owner.client.from('sheets').select('calibration').eq('id', sheet).single();
    expect(data!.calibration).toEqual({ 2: { pdfPointsPerMm: 1.4 } });
    const found = await owner.client
      .from('sheets')
      .select('id')
      .contains('calibration', { 2: { pdfPointsPerMm: 1.4 } });
    expect(found.data).toEqual([{ id: sheet }]);
  });

  it.each([
    ['zero', { pdfPointsPerMm: 0 }],
    ['negative', { pdfPointsPerMm: -1 }],
    ['missing', { label: '1:100' }],
    ['text', { pdfPointsPerMm: '2.8' }],
  ])('refuses a %s pdfPointsPerMm', async (_name, cal) => {
    const sheet = await sheetIn(owner, project);
    const { error } = await owner.client.rpc('set_sheet_calibration', { p_sheet: sheet, p_page: 0, p_cal: cal });
    expect(error?.code).toBe('P0001');
  });

  it('refuses non-finite values, superseded and locked sheets, with their codes', async () => {
    const sheet = await sheetIn(owner, project);
    const infinite = await backend.rest('/rest/v1/rpc/set_sheet_calibration', {
      method: 'POST',
      token: owner.token,
      headers: { 'content-type': 'application/json' },
      body: `{"p_sheet":"${sheet}","p_page":0,"p_cal":{"pdfPointsPerMm":1e999}}`,
    });
    expect(infinite.status).toBe(400);
    const old = await sheetIn(owner, project, { sheet_no: 'OLD', is_current: false });
    const onPast = await owner.client.rpc('set_sheet_calibration', { p_sheet: old, p_page: 0, p_cal: { pdfPointsPerMm: 1 } });
    expect(onPast.error).toMatchObject({ code: 'P0001', details: 'past_version' });
    await rpc(owner.client, 'lock_sheet', { p_sheet: sheet, p_locked: true });
    const onLocked = await owner.client.rpc('set_sheet_calibration', { p_sheet: sheet, p_page: 0, p_cal: { pdfPointsPerMm: 1 } });
    expect(onLocked.error).toMatchObject({ code: 'P0001', details: 'sheet_locked' });
    const { data } = await owner.client.from('sheets').select('calibration, locked_by').eq('id', sheet).single();
    expect(data).toEqual({ calibration: {}, locked_by: owner.id });
  });
});

describe('procedure calls', () => {
  it('checks names, presence and types of arguments', async () => {
    const user = await backend.user();
    const cases: Array<[string, Record<string, unknown>, string]> = [
      ['no_such_procedure', {}, 'PGRST202'],
      ['revive_markups', { p_sheet: '00000000-0000-4000-8000-000000000000' }, 'PGRST202'],
      ['revive_markups', { p_sheet: '00000000-0000-4000-8000-000000000000', p_ann_ids: [], p_extra: 1 }, 'PGRST202'],
      ['revive_markups', { p_sheet: 'not-a-uuid', p_ann_ids: [] }, '22P02'],
      ['revive_markups', { p_sheet: '00000000-0000-4000-8000-000000000000', p_ann_ids: 'a' }, '22P02'],
      ['set_sheet_calibration', { p_sheet: '00000000-0000-4000-8000-000000000000', p_page: 'one', p_cal: null }, '22P02'],
      ['submit_voc', { p_type: 'bug', p_title: '   ' }, 'P0001'],
    ];
    for (const [name, args, code] of cases) {
      const { error } = await user.client.rpc(name, args);
      expect([name, error?.code]).toEqual([name, code]);
    }
    expect(await rpc(user.client, 'submit_voc', { p_type: 'feature', p_title: ' 도면 비교 ', p_body: '', p_project_id: null })).toMatch(/^[0-9a-f-]{36}$/);
  });
});
