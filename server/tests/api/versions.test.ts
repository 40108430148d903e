import { beforeAll, describe, expect, it } from 'vitest';
import type { SupabaseClient } from '@supabase/supabase-js';
import { drawable, projectWith, useBackend, type TestUser } from './fixture';

const backend = useBackend();

interface VersionRow {
  id: string;
  version_no: number;
  is_current: boolean;
  superseded_by: string | null;
}

async function chain(client: SupabaseClient, project: string, key: string): Promise<VersionRow[]> {
  const { data, error } = await client
    .from('sheets')
    .select('id, version_no, is_current, superseded_by')
    .eq('project_id', project)
    .eq('sheet_no', key)
    .order('version_no', { ascending: false });
  if (error) throw new Error(`chain: ${error.message}`);
  return data as VersionRow[];
}

async function rpc(client: SupabaseClient, name: string, args: Record<string, unknown>): Promise<unknown> {
  const { data, error } = await client.rpc(name, args);
  if (error) throw new Error(error.message);
  return data;
}

// The client's version resolution: the next number after the highest, current only when the
// chain is new.
async function plan(user: TestUser, project: string, key: string) {
  const rows = await chain(user.client, project, key);
  const head = rows.find((row) => row.is_current) ?? rows[0];
  const next = rows.length ? Math.max(...rows.map((row) => row.version_no ?? 1)) + 1 : 1;
  return { head, next };
}

function insertVersion(user: TestUser, project: string, key: string, next: number, hasHead: boolean) {
  return user.client
    .from('sheets')
    .insert({ project_id: project, name: key, sheet_no: key, version_no: next, is_current: !hasHead, file_type: 'pdf' })
    .select('id, version_no')
    .single();
}

const duplicateVersion = /unique|duplicate|uq_sheets_chain_version|23505/i;

// Insert (retrying once on a lost race), store the path, publish, carry markups forward.
async function uploadVersion(user: TestUser, project: string, key: string, carry = true) {
  let { head, next } = await plan(user, project, key);
  let inserted = await insertVersion(user, project, key, next, Boolean(head));
  if (inserted.error && duplicateVersion.test(`${inserted.error.code} ${inserted.error.message}`)) {
    ({ head, next } = await plan(user, project, key));
    inserted = await insertVersion(user, project, key, next, Boolean(head));
  }
  if (inserted.error || !inserted.data) throw new Error(`insert: ${inserted.error?.message}`);
  const id = inserted.data.id as string;
  const stored = await user.client
    .from('sheets')
    .update({ storage_path: `${project}/${id}__v${next}.pdf` })
    .eq('id', id);
  if (stored.error) throw new Error(`path: ${stored.error.message}`);
  await rpc(user.client, 'publish_sheet_version', { p_new_sheet: id });
  const carried = carry && head ? await rpc(user.client, 'carry_forward_markups', { p_from_sheet: head.id, p_to_sheet: id }) : 0;
  return { id, version: next, carried };
}

function expectOneCurrent(rows: VersionRow[], current: string) {
  expect(rows.filter((row) => row.is_current).map((row) => row.id)).toEqual([current]);
}

describe('sheet versions', () => {
  let owner: TestUser, editor: TestUser, viewer: TestUser;
  let project: string;

  beforeAll(async () => {
    [owner, editor, viewer] = await Promise.all([backend.user('Owner'), backend.user('Editor'), backend.user('Viewer')]);
    project = await projectWith(owner, [
      [editor, 'editor'],
      [viewer, 'viewer'],
    ]);
  });

  it('numbers versions of two racing uploaders through the chain constraint and one retry', async () => {
    await uploadVersion(owner, project, 'R-1');
    // Both resolve v2 before either inserts: one insert loses with the constraint's name.
    const [mine, theirs] = await Promise.all([plan(owner, project, 'R-1'), plan(editor, project, 'R-1')]);
    expect([mine.next, theirs.next]).toEqual([2, 2]);
    const results = await Promise.all([insertVersion(owner, project, 'R-1', mine.next, true), insertVersion(editor, project, 'R-1', theirs.next, true)]);
    const lost = results.filter((result) => result.error);
    expect(lost).toHaveLength(1);
    expect(lost[0]!.error!.code).toBe('23505');
    expect(`${lost[0]!.error!.message} ${lost[0]!.error!.details}`).toContain('uq_sheets_chain_version');

    // Whole uploads racing end as consecutive versions with one current row.
    const both = await Promise.all([uploadVersion(owner, project, 'R-1'), uploadVersion(editor, project, 'R-1')]);
    expect(both.map((upload) => upload.version).sort()).toEqual([3, 4]);
    const rows = await chain(viewer.client, project, 'R-1');
    expect(rows.map((row) => row.version_no)).toEqual([4, 3, 2, 1]);
    expect(rows.filter((row) => row.is_current)).toHaveLength(1);
  });

  it('keeps the newest version current when the older of two racing uploads publishes last', async () => {
    await uploadVersion(owner, project, 'N-1');
    // Both resolve v2; the slower insert retries as v3, whose upload finishes first.
    const [slow, fast] = await Promise.all([plan(owner, project, 'N-1'), plan(editor, project, 'N-1')]);
    const older = await insertVersion(owner, project, 'N-1', slow.next, true);
    const lost = await insertVersion(editor, project, 'N-1', fast.next, true);
    expect(lost.error?.code).toBe('23505');
    const newer = await insertVersion(editor, project, 'N-1', (await plan(editor, project, 'N-1')).next, true);
    const [olderId, newerId] = [older.data!.id as string, newer.data!.id as string];
    expect(newer.data!.version_no).toBe(3);
    for (const [user, id, version] of [
      [editor, newerId, 3],
      [owner, olderId, 2],
    ] as const) {
      const path = await user.client
        .from('sheets')
        .update({ storage_path: `${project}/${id}__v${version}.pdf` })
        .eq('id', id);
      expect(path.error).toBeNull();
      expect(await rpc(user.client, 'publish_sheet_version', { p_new_sheet: id })).toBe(id);
    }
    const rows = await chain(viewer.client, project, 'N-1');
    expectOneCurrent(rows, newerId);
    expect(rows.find((row) => row.id === olderId)!.superseded_by).toBe(newerId);
  });

  it('lets an upload overtaken by a newer version record its own file path, and nothing else', async () => {
    // The first uploader's row is still waiting for its file when a second upload publishes v2.
    const first = await insertVersion(owner, project, 'O-1', 1, false);
    const firstId = first.data!.id as string;
    const second = await uploadVersion(editor, project, 'O-1');
    expect(second.version).toBe(2);

    const otherPath = await owner.client
      .from('sheets')
      .update({ storage_path: `${project}/${second.id}__v2.pdf` })
      .eq('id', firstId);
    expect(otherPath.error?.message).toContain('과거 버전');
    const withName = await owner.client
      .from('sheets')
      .update({ storage_path: `${project}/${firstId}__v1.pdf`, name: 'renamed' })
      .eq('id', firstId);
    expect(withName.error?.message).toContain('과거 버전');
    const ownPath = await owner.client
      .from('sheets')
      .update({ storage_path: `${project}/${firstId}__v1.pdf` })
      .eq('id', firstId);
    expect(ownPath.error).toBeNull();
    expectOneCurrent(await chain(owner.client, project, 'O-1'), second.id);
  });

  it('publishes one current row per chain, keeps past rows read-only and restores the previous head', async () => {
    const v1 = await uploadVersion(owner, project, 'P-1');
    const v2 = await uploadVersion(editor, project, 'P-1');
    let rows = await chain(owner.client, project, 'P-1');
    expectOneCurrent(rows, v2.id);
    expect(rows.find((row) => row.id === v1.id)!.superseded_by).toBe(v2.id);

    const pastEdit = await editor.client.from('sheets').update({ code: 'X' }).eq('id', v1.id);
    expect(pastEdit.error?.message).toContain('과거 버전');
    const forcedCurrent = await editor.client.from('sheets').update({ is_current: true }).eq('id', v2.id);
    expect(forcedCurrent.error?.message).toContain('버전 정보');
    // A row claiming to be current does not displace the head; only publishing does.
    const forged = await insertVersion(editor, project, 'P-1', 3, false);
    expect(forged.error).toBeNull();
    expectOneCurrent(await chain(owner.client, project, 'P-1'), v2.id);

    // Roll-back of a failed upload: the previous head is published again, the new row removed.
    await rpc(editor.client, 'publish_sheet_version', { p_new_sheet: v1.id });
    rows = await chain(owner.client, project, 'P-1');
    expectOneCurrent(rows, v1.id);
    expect(rows.find((row) => row.id === v1.id)!.superseded_by).toBeNull();
    expect((await editor.client.from('sheets').delete().eq('id', forged.data!.id).select('id')).data).toHaveLength(1);

    const byViewer = await viewer.client.rpc('publish_sheet_version', { p_new_sheet: v2.id });
    expect(byViewer.error?.code).toBe('42501');
    expectOneCurrent(await chain(owner.client, project, 'P-1'), v1.id);
  });

  it('carries live markups forward once, keeping published rows published and drafts private', async () => {
    const v1 = await uploadVersion(owner, project, 'C-1');
    const markup = (ann: string) => ({
      sheet_id: v1.id,
      project_id: project,
      ann_id: ann,
      kind: 'rect',
      payload: drawable(ann),
      page_index: 0,
      layer: '기본',
    });
    const written = await editor.client.from('markups').insert([markup('shared'), markup('draft'), markup('gone')]);
    expect(written.error).toBeNull();
    await rpc(owner.client, 'publish_markups_by_ann', { p_sheet: v1.id, p_ann_ids: ['shared'], p_publish: true });
    await rpc(editor.client, 'soft_delete_markups_by_ann', { p_sheet: v1.id, p_ann_ids: ['gone'] });

    const v2 = await uploadVersion(editor, project, 'C-1');
    expect(v2.carried).toBe(2);
    const carried = await editor.client.from('markups').select('ann_id, payload, visibility, author').eq('sheet_id', v2.id).order('created_at');
    expect(carried.data!.map((row) => row.payload.carriedFrom).sort()).toEqual(['draft', 'shared']);
    for (const row of carried.data!) {
      expect(row.ann_id).toMatch(/^carry_\d+_[0-9a-z]{7}$/);
      expect(row.payload.id).toBe(row.ann_id);
      expect(row.author).toBe(editor.id);
    }
    const seenByViewer = await viewer.client.from('markups').select('visibility, payload').eq('sheet_id', v2.id);
    expect(seenByViewer.data).toEqual([expect.objectContaining({ visibility: 'published', payload: expect.objectContaining({ carriedFrom: 'shared' }) })]);

    // Repeating copies nothing, even after a carried row was deleted on the new version.
    const draftCopy = carried.data!.find((row) => row.payload.carriedFrom === 'draft')!;
    await rpc(editor.client, 'soft_delete_markups_by_ann', { p_sheet: v2.id, p_ann_ids: [draftCopy.ann_id] });
    expect(await rpc(editor.client, 'carry_forward_markups', { p_from_sheet: v1.id, p_to_sheet: v2.id })).toBe(0);
    const { data: counts } = await owner.client.from('sheets').select('markup_count').eq('id', v2.id).single();
    expect(counts).toEqual({ markup_count: 1 });

    const other = await uploadVersion(owner, project, 'C-2');
    const refusals = await Promise.all([
      editor.client.rpc('carry_forward_markups', { p_from_sheet: v1.id, p_to_sheet: other.id }),
      viewer.client.rpc('carry_forward_markups', { p_from_sheet: v1.id, p_to_sheet: v2.id }),
    ]);
    expect(refusals.map((result) => result.error?.code)).toEqual(['P0001', '42501']);
  });

  // The first pages of the old and the new file; the server moves every point with the engine's
  // transform, and its preview counts exactly what the carry then writes.
  const A3 = { width: 1190, height: 842, cropX: 0, cropY: 0, cropWidth: 0, cropHeight: 0, rotation: 0 };
  it.each([
    ['same page', A3, A3, 1, '', [100, 200]],
    ['A3 to a page twice the size', A3, { ...A3, width: 2380, height: 1684 }, 1, 'scale-adjusted', [200, 400]],
    ['crop box 20 in from the left and 42 from the top', A3, { ...A3, cropX: 20, cropWidth: 1170, cropHeight: 800 }, 1, '', [80, 158]],
    ['page turned 90°', A3, { ...A3, rotation: 90 }, 0, 'rotation-mismatch', null],
    ['both turned 270°, written as -90', { ...A3, rotation: -90 }, { ...A3, rotation: 270 }, 1, '', [100, 200]],
  ] as const)('carries across %s as the preview says', async (name, fromPage, toPage, count, flag, moved) => {
    const key = `T-${name}`;
    const v1 = await uploadVersion(owner, project, key);
    const payload = (id: string) =>
      drawable(id, {
        geometry: {
          type: 'line',
          points: [
            { x: 100, y: 200 },
            { x: 300, y: 400 },
          ],
        },
      });
    const rows = ['moved', 'embedded'].map((ann) => ({
      sheet_id: v1.id,
      project_id: project,
      ann_id: ann,
      kind: 'line',
      payload: payload(ann),
      page_index: 0,
    }));
    expect((await editor.client.from('markups').insert(rows)).error).toBeNull();
    // The new file already embeds "embedded" (carried earlier): neither the preview nor the carry counts it.
    const args = { p_from_page: fromPage, p_to_page: toPage, p_present_ids: ['x1', 'embedded'] };
    expect(await rpc(editor.client, 'preview_carry_forward', { p_from_sheet: v1.id, ...args })).toEqual({ count, flag });

    const v2 = await uploadVersion(editor, project, key, false);
    expect(await rpc(editor.client, 'carry_forward_markups', { p_from_sheet: v1.id, p_to_sheet: v2.id, ...args })).toBe(count);
    const { data } = await editor.client.from('markups').select('payload').eq('sheet_id', v2.id);
    if (!moved) return expect(data).toEqual([]);
    expect(data).toHaveLength(1);
    const [x, y] = moved;
    const points = data![0]!.payload.geometry.points as Array<{ x: number; y: number }>;
    expect(data![0]!.payload.carriedFrom).toBe('moved');
    expect(points[0]!.x).toBeCloseTo(x, 6);
    expect(points[0]!.y).toBeCloseTo(y, 6);
    // Repeating moves nothing twice and adds nothing.
    expect(await rpc(editor.client, 'carry_forward_markups', { p_from_sheet: v1.id, p_to_sheet: v2.id, ...args })).toBe(0);
  });

  it('refuses a page frame that is not numbers, and a preview by a viewer', async () => {
    const v1 = await uploadVersion(owner, project, 'F-1');
    const bad = await editor.client.rpc('preview_carry_forward', { p_from_sheet: v1.id, p_from_page: { ...A3, width: 'wide' }, p_to_page: A3 });
    expect(bad.error?.code).toBe('P0001');
    const viewerPreview = await viewer.client.rpc('preview_carry_forward', { p_from_sheet: v1.id });
    expect(viewerPreview.error?.code).toBe('42501');
  });

  it('refuses new versions, edits, deletions and publishes of a locked chain', async () => {
    const v1 = await uploadVersion(owner, project, 'L-1');
    const v2 = await uploadVersion(owner, project, 'L-1');
    expect((await editor.client.rpc('lock_sheet', { p_sheet: v2.id, p_locked: true })).error).toMatchObject({
      code: '42501',
      details: 'missing_capability',
      hint: 'lockSheets',
    });
    await rpc(owner.client, 'lock_sheet', { p_sheet: v2.id, p_locked: true });

    const attempts = await Promise.all([
      insertVersion(editor, project, 'L-1', 3, true),
      editor.client.from('sheets').update({ discipline: '구조' }).eq('id', v2.id),
      editor.client.from('sheets').delete().eq('project_id', project).eq('sheet_no', 'L-1'),
      editor.client.rpc('publish_sheet_version', { p_new_sheet: v1.id }),
      editor.client.rpc('carry_forward_markups', { p_from_sheet: v1.id, p_to_sheet: v2.id }),
    ]);
    // The code clients branch on, and the message's old prefix for clients that read it.
    for (const attempt of attempts) {
      expect(attempt.error).toMatchObject({ code: 'P0001', details: 'sheet_locked', message: expect.stringMatching(/^ERR_SHEET_LOCKED/) });
    }
    const rows = await chain(owner.client, project, 'L-1');
    expect(rows.map((row) => row.id)).toEqual([v2.id, v1.id]);
    expectOneCurrent(rows, v2.id);

    await rpc(owner.client, 'lock_sheet', { p_sheet: v2.id, p_locked: false });
    expect((await editor.client.from('sheets').update({ discipline: '구조' }).eq('id', v2.id)).error).toBeNull();
  });
});
