import { beforeAll, describe, expect, it } from 'vitest';
import { randomUUID } from 'node:crypto';
import { drawable, projectTeam, projectWith, sheetIn, useBackend, type TestUser } from './fixture';

const backend = useBackend();

describe('project organisation', () => {
  let owner: TestUser, editor: TestUser, viewer: TestUser, stranger: TestUser;
  let project: string;

  beforeAll(async () => {
    ({ owner, editor, viewer, stranger, project } = await projectTeam(backend));
  });

  it('keeps folders personal to their owner', async () => {
    const made = await owner.client.from('project_folders').insert({ name: '현장 A', owner_id: stranger.id }).select('id, owner_id, name').single();
    expect(made.data).toMatchObject({ owner_id: owner.id, name: '현장 A' });
    const folder = made.data!.id as string;
    expect((await stranger.client.from('project_folders').select('id').eq('id', folder)).data).toEqual([]);
    expect((await stranger.client.from('project_folders').update({ name: 'x' }).eq('id', folder).select()).data).toEqual([]);
    expect((await stranger.client.from('project_folders').delete().eq('id', folder).select()).data).toEqual([]);

    expect((await owner.client.from('projects').update({ folder_id: folder }).eq('id', project)).error).toBeNull();
    const { data } = await owner.client.from('project_folders').select('name').order('created_at');
    expect(data).toEqual([{ name: '현장 A' }]);
  });

  it('lets owners and editors keep tags, version sets and member groups, members read them', async () => {
    const tag = await editor.client.from('project_tags').insert({ project_id: project, name: '구조' }).select('id, color').single();
    expect(tag.data!.color).toBe('#6b7280');
    expect((await viewer.client.from('project_tags').insert({ project_id: project, name: 'v' })).error?.code).toBe('42501');

    const sheet = await sheetIn(owner, project);
    const tagged = await editor.client.from('sheet_tags').insert({ sheet_id: sheet, tag_id: tag.data!.id, project_id: project });
    expect(tagged.error).toBeNull();
    const again = await editor.client.from('sheet_tags').insert({ sheet_id: sheet, tag_id: tag.data!.id, project_id: project });
    expect(again.error?.code).toBe('23505');
    // A tag cannot be pinned on a sheet of another project by naming this project.
    const elsewhere = await projectWith(editor);
    const foreignSheet = await sheetIn(editor, elsewhere);
    const crossed = await editor.client.from('sheet_tags').insert({ sheet_id: foreignSheet, tag_id: tag.data!.id, project_id: project });
    expect(crossed.error?.code).toBe('42501');
    expect((await viewer.client.from('sheet_tags').select('sheet_id').eq('project_id', project)).data).toEqual([{ sheet_id: sheet }]);

    for (const [name, issue_date] of [
      ['1차', '2026-01-10'],
      ['미정', undefined],
      ['2차', '2026-03-02'],
    ] as const) {
      const made = await editor.client
        .from('version_sets')
        .insert({ project_id: project, name, ...(issue_date ? { issue_date } : {}) })
        .select('id')
        .single();
      expect(made.error).toBeNull();
    }
    const sets = await viewer.client.from('version_sets').select('name').eq('project_id', project).order('issue_date', { ascending: false, nullsFirst: false });
    expect(sets.data!.map((row) => row.name)).toEqual(['2차', '1차', '미정']);

    const group = await editor.client.from('project_groups').insert({ project_id: project, name: '감리단', color: '#2d6bff' }).select('id').single();
    const place = (user: TestUser) => editor.client.from('project_group_members').insert({ group_id: group.data!.id, user_id: user.id, project_id: project });
    expect((await place(viewer)).error).toBeNull();
    expect((await place(stranger)).error?.code).toBe('42501');
    expect((await stranger.client.from('project_groups').select('id').eq('project_id', project)).data).toEqual([]);
  });

  it('keeps stored file paths inside the project folder', async () => {
    const sheet = await sheetIn(editor, project);
    const elsewhere = await editor.client
      .from('sheets')
      .update({ storage_path: `${randomUUID()}/${sheet}__v1.pdf` })
      .eq('id', sheet);
    expect(elsewhere.error?.code).toBe('P0001');
    const climbing = await editor.client
      .from('sheets')
      .update({ thumbnail_path: `${project}/../x/thumb.jpg` })
      .eq('id', sheet);
    expect(climbing.error?.code).toBe('P0001');
    const own = await editor.client
      .from('sheets')
      .update({ storage_path: `${project}/${sheet}__v1.pdf` })
      .eq('id', sheet);
    expect(own.error).toBeNull();
  });
});

describe('deleting drawings and projects', () => {
  let owner: TestUser, editor: TestUser, viewer: TestUser;
  let project: string;

  beforeAll(async () => {
    [owner, editor, viewer] = await Promise.all([backend.user('Owner'), backend.user('Editor'), backend.user('Viewer')]);
    project = await projectWith(owner, [
      [editor, 'editor'],
      [viewer, 'viewer'],
    ]);
  });

  async function chainOf(key: string, versions: number) {
    const ids: string[] = [];
    for (let v = 1; v <= versions; v += 1) {
      const id = await sheetIn(owner, project, { sheet_no: key, version_no: v, is_current: v === 1 });
      await owner.client
        .from('sheets')
        .update({ storage_path: `${project}/${id}__v${v}.pdf` })
        .eq('id', id);
      ids.push(id);
    }
    return ids;
  }

  it('removes a whole chain in one statement and answers the file paths to clear afterwards', async () => {
    const ids = await chainOf('D-1', 2);
    await editor.client.from('markups').insert({ sheet_id: ids[0], project_id: project, ann_id: 'a', payload: drawable('a') });
    expect((await viewer.client.from('sheets').delete().eq('sheet_no', 'D-1').select('id')).data).toEqual([]);

    const removed = await editor.client.from('sheets').delete().eq('project_id', project).eq('sheet_no', 'D-1').select('storage_path');
    expect(removed.data!.map((row) => row.storage_path).sort()).toEqual(ids.map((id, i) => `${project}/${id}__v${i + 1}.pdf`).sort());
    expect((await owner.client.from('markups').select('id').eq('sheet_id', ids[0])).data).toEqual([]);
  });

  it('changes nothing when a chain delete is refused', async () => {
    const ids = await chainOf('D-2', 2);
    await owner.client.rpc('lock_sheet', { p_sheet: ids[0], p_locked: true });
    const refused = await editor.client.from('sheets').delete().eq('project_id', project).eq('sheet_no', 'D-2');
    expect(refused.error?.message).toMatch(/^ERR_SHEET_LOCKED/);
    expect((await owner.client.from('sheets').select('id, storage_path').eq('sheet_no', 'D-2')).data).toHaveLength(2);
  });

  it('lets only the owner delete a project, taking its rows with it', async () => {
    const doomed = await projectWith(owner, [[editor, 'editor']]);
    const sheet = await sheetIn(owner, doomed);
    expect((await editor.client.from('projects').delete().eq('id', doomed).select('id')).data).toEqual([]);
    expect((await owner.client.from('projects').delete().eq('id', doomed).select('id')).data).toEqual([{ id: doomed }]);
    const operator = backend.operator();
    expect((await operator.from('sheets').select('id').eq('id', sheet)).data).toEqual([]);
    expect((await operator.from('project_members').select('id').eq('project_id', doomed)).data).toEqual([]);
  });

  it('clears the files of deleted sheets and projects after the rows, and keeps them when a delete is refused', async () => {
    const pdf = new Blob([new TextEncoder().encode('%PDF-1.4\n%%EOF\n')], { type: 'application/pdf' });
    const operator = backend.operator();
    const bucket = () => operator.storage.from('drawings');
    const names = async (folder: string) => ((await bucket().list(folder, { limit: 1000 })).data ?? []).map((o) => o.name).sort();
    const doomed = await projectWith(owner, [[editor, 'editor']]);
    const kept = await sheetIn(owner, doomed, { sheet_no: 'K-1' });
    await owner.client.rpc('lock_sheet', { p_sheet: kept, p_locked: true });
    const files = Array.from({ length: 120 }, (_, i) => `${doomed}/f${i}__v1.pdf`);
    for (const path of files) expect((await bucket().upload(path, pdf)).error).toBeNull();
    await operator.from('sheets').update({ storage_path: files[0] }).eq('id', kept);

    // A refused delete leaves every file where it was.
    expect((await editor.client.from('sheets').delete().eq('id', kept)).error?.message).toMatch(/^ERR_SHEET_LOCKED/);
    await new Promise((resolve) => setTimeout(resolve, 300));
    expect(await names(doomed)).toHaveLength(120);

    await owner.client.rpc('lock_sheet', { p_sheet: kept, p_locked: false });
    expect((await owner.client.from('projects').delete().eq('id', doomed).select('id')).data).toEqual([{ id: doomed }]);
    const deadline = Date.now() + 15_000;
    while ((await names(doomed)).length > 0 && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 200));
    expect(await names(doomed)).toEqual([]);
  });
});
