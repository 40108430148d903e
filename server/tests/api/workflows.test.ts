// Inspection items and RFIs: their procedures walk the status tables and log every step, direct
// updates reach the descriptive columns only, and nothing crosses from one project to another.
import { beforeAll, describe, expect, it } from 'vitest';
import { projectWith, sheetIn, useBackend, type TestUser } from './fixture';

const backend = useBackend();

let owner: TestUser;
let editor: TestUser;
let reviewer: TestUser;
let viewer: TestUser;
let stranger: TestUser;
let project: string;
let sheet: string;
let otherProject: string;
let otherSheet: string;

type Row = Record<string, unknown>;

async function rpc(
  user: TestUser,
  name: string,
  args: Row,
): Promise<{
  data: Row | null;
  error: { message: string; code?: string; details?: string } | null;
}> {
  const { data, error } = await user.client.rpc(name, args);
  return { data: (data as Row | null) ?? null, error };
}

async function ok(user: TestUser, name: string, args: Row): Promise<Row> {
  const { data, error } = await rpc(user, name, args);
  if (error || !data) throw new Error(`${name}: ${error?.message}`);
  return data;
}

const newIssue = (extra: Row = {}) =>
  ok(editor, 'create_issue', {
    p_sheet: sheet,
    p_page: 0,
    p_x: 120.5,
    p_y: 340,
    p_title: '  슬래브 하부 균열 ',
    p_desc: null,
    p_priority: 'high',
    p_assignee: null,
    p_due: null,
    ...extra,
  });

/** Walks an item through the statuses as the editor. */
async function issueAt(status: string): Promise<Row> {
  const paths: Record<string, string[]> = {
    open: [],
    inProgress: ['inProgress'],
    ready: ['inProgress', 'ready'],
    closed: ['inProgress', 'ready', 'closed'],
  };
  let row = await newIssue();
  for (const next of paths[status] ?? [])
    row = await ok(editor, 'set_issue_status', {
      p_id: row.id,
      p_status: next,
      p_expected: row.status,
    });
  return row;
}

async function activity(table: 'issue_activity' | 'rfi_activity', column: string, id: unknown) {
  const { data, error } = await owner.client
    .from(table)
    .select('kind, from_val, to_val')
    .eq(column, id as string)
    .order('created_at');
  if (error) throw new Error(error.message);
  return data;
}

beforeAll(async () => {
  [owner, editor, reviewer, viewer, stranger] = await Promise.all([
    backend.user('Owner'),
    backend.user('Editor'),
    backend.user('Reviewer'),
    backend.user('Viewer'),
    backend.user('Stranger'),
  ]);
  project = await projectWith(owner, [
    [editor, 'editor'],
    [reviewer, 'reviewer'],
    [viewer, 'viewer'],
  ]);
  sheet = await sheetIn(owner, project);
  otherProject = await projectWith(stranger);
  otherSheet = await sheetIn(stranger, otherProject);
});

describe('inspection items', () => {
  it('creates numbered items on the sheet chain, trimmed, with a created entry', async () => {
    const first = await newIssue();
    const second = await newIssue();
    expect(first).toMatchObject({
      project_id: project,
      sheet_id: sheet,
      chain_id: sheet,
      status: 'open',
      priority: 'high',
      title: '슬래브 하부 균열',
      pin_x: 120.5,
      pin_y: 340,
      recheck_round: 0,
      created_by: editor.id,
    });
    expect(second.number).toBe((first.number as number) + 1);
    expect(await activity('issue_activity', 'issue_id', first.id)).toEqual([{ kind: 'created', from_val: null, to_val: null }]);
  });

  it.each([
    // from, target, who, allowed
    ['open', 'inProgress', 'editor', true],
    ['open', 'closed', 'editor', false],
    ['open', 'ready', 'editor', false],
    ['inProgress', 'ready', 'editor', true],
    ['inProgress', 'open', 'editor', false],
    ['ready', 'closed', 'reviewer', true],
    ['ready', 'inProgress', 'reviewer', true],
    ['ready', 'open', 'reviewer', true],
    ['ready', 'closed', 'viewer', false],
    ['open', 'inProgress', 'reviewer', false],
    ['closed', 'open', 'editor', true],
    ['closed', 'inProgress', 'editor', false],
    ['closed', 'open', 'reviewer', false],
  ] as const)('%s → %s by the %s: allowed %s', async (from, target, who, allowed) => {
    const users = { editor, reviewer, viewer };
    const item = await issueAt(from);
    const { data, error } = await rpc(users[who], 'set_issue_status', {
      p_id: item.id,
      p_status: target,
      p_expected: from,
    });
    expect({ changed: !error, status: data?.status }).toEqual(allowed ? { changed: true, status: target } : { changed: false, status: undefined });
    const stored = await owner.client
      .from('issues')
      .select('status')
      .eq('id', item.id as string)
      .single();
    expect(stored.data?.status).toBe(allowed ? target : from);
  });

  it('refuses a stale expected status and leaves the item as it is', async () => {
    const item = await issueAt('inProgress');
    const { error } = await rpc(editor, 'set_issue_status', {
      p_id: item.id,
      p_status: 'ready',
      p_expected: 'open',
    });
    expect(error?.message).toMatch(/^conflict/);
    expect(error?.details).toBe('stale_status');
    expect(
      (
        await owner.client
          .from('issues')
          .select('status')
          .eq('id', item.id as string)
          .single()
      ).data?.status,
    ).toBe('inProgress');
  });

  it('counts failed re-inspections and logs each round, and a reopening', async () => {
    let item = await issueAt('ready');
    item = await ok(reviewer, 'set_issue_status', {
      p_id: item.id,
      p_status: 'open',
      p_expected: 'ready',
    });
    for (const next of ['inProgress', 'ready'])
      item = await ok(editor, 'set_issue_status', {
        p_id: item.id,
        p_status: next,
        p_expected: item.status,
      });
    item = await ok(reviewer, 'set_issue_status', {
      p_id: item.id,
      p_status: 'open',
      p_expected: 'ready',
    });
    expect(item.recheck_round).toBe(2);
    for (const next of ['inProgress', 'ready', 'closed', 'open'])
      item = await ok(editor, 'set_issue_status', {
        p_id: item.id,
        p_status: next,
        p_expected: item.status,
      });
    const kinds = (await activity('issue_activity', 'issue_id', item.id)).map((row) => `${row.kind}:${row.to_val ?? ''}`);
    expect(kinds).toEqual([
      'created:',
      'status:inProgress',
      'status:ready',
      'recheckFail:1',
      'status:inProgress',
      'status:ready',
      'recheckFail:2',
      'status:inProgress',
      'status:ready',
      'status:closed',
      'reopened:open',
    ]);
  });

  it('assigns only active members, logs it and tells the assignee', async () => {
    const item = await newIssue();
    expect(
      (
        await rpc(editor, 'assign_issue', {
          p_id: item.id,
          p_assignee: stranger.id,
        })
      ).error,
    ).toBeTruthy();
    expect(
      (
        await rpc(reviewer, 'assign_issue', {
          p_id: item.id,
          p_assignee: reviewer.id,
        })
      ).error?.code,
    ).toBe('42501');
    expect(
      (
        await ok(editor, 'assign_issue', {
          p_id: item.id,
          p_assignee: reviewer.id,
        })
      ).assignee,
    ).toBe(reviewer.id);
    await ok(editor, 'assign_issue', { p_id: item.id, p_assignee: null });
    expect((await activity('issue_activity', 'issue_id', item.id)).map((row) => [row.kind, row.to_val])).toEqual([
      ['created', null],
      ['assignee', reviewer.id],
      ['assignee', null],
    ]);
    const heard = await reviewer.client
      .from('notifications')
      .select('kind')
      .eq('issue_id', item.id as string);
    expect(heard.data).toEqual([{ kind: 'assignee' }]);
  });

  it('lets direct updates write the descriptive columns only, and only with item rights', async () => {
    const item = await newIssue({ p_assignee: reviewer.id });
    const update = (user: TestUser, body: Row) =>
      user.client
        .from('issues')
        .update(body)
        .eq('id', item.id as string)
        .select('id');
    for (const column of ['status', 'recheck_round', 'number', 'assignee', 'project_id', 'source_rfi_id']) {
      const { error } = await update(reviewer, {
        [column]: column === 'status' ? 'closed' : column === 'number' || column === 'recheck_round' ? 9 : null,
      });
      expect({ column, code: error?.code, details: error?.details }).toEqual({
        column,
        code: '42501',
        details: 'column_not_writable',
      });
    }
    const written = await update(reviewer, {
      title: 'Assignee wrote',
      cost_impact: 1500000,
      schedule_impact_days: -3,
      due_date: '2027-01-31',
    });
    expect(written.error).toBeNull();
    expect(written.data).toHaveLength(1);
    expect((await update(viewer, { title: 'Viewer wrote' })).data).toHaveLength(0);
    expect((await update(editor, { due_date: '31.01.2027' })).error?.message).toContain('yyyy-mm-dd');
    expect((await update(editor, { priority: 'whenever' })).error).toBeTruthy();
    const stored = await owner.client
      .from('issues')
      .select('title, status, cost_impact, schedule_impact_days')
      .eq('id', item.id as string)
      .single();
    expect(stored.data).toEqual({
      title: 'Assignee wrote',
      status: 'open',
      cost_impact: 1500000,
      schedule_impact_days: -3,
    });
    expect((await activity('issue_activity', 'issue_id', item.id)).map((row) => row.kind)).toContain('due');
    expect((await editor.client.from('issues').insert({ project_id: project, title: 'direct', number: 999 }).select('id')).error).toBeTruthy();
  });

  it('keeps every write inside its own project', async () => {
    const item = await newIssue();
    const foreignSheet = await rpc(editor, 'create_issue', {
      p_sheet: otherSheet,
      p_page: 0,
      p_x: 1,
      p_y: 1,
      p_title: 'x',
      p_desc: null,
      p_priority: null,
      p_assignee: null,
      p_due: null,
    });
    expect(foreignSheet.error?.details).toBe('not_member');
    const ownSheetForeignAssignee = await rpc(editor, 'create_issue', {
      p_sheet: sheet,
      p_page: 0,
      p_x: 1,
      p_y: 1,
      p_title: 'x',
      p_desc: null,
      p_priority: null,
      p_assignee: stranger.id,
      p_due: null,
    });
    expect(ownSheetForeignAssignee.error).toBeTruthy();
    // A comment or photo row naming this project but another project's item, or the reverse.
    const { data: foreign } = await rpc(stranger, 'create_issue', {
      p_sheet: otherSheet,
      p_page: 0,
      p_x: 1,
      p_y: 1,
      p_title: 'theirs',
      p_desc: null,
      p_priority: null,
      p_assignee: null,
      p_due: null,
    });
    expect((await editor.client.from('issue_comments').insert({ issue_id: foreign?.id, project_id: project, body: 'hi' })).error).toBeTruthy();
    expect((await stranger.client.from('issue_comments').insert({ issue_id: item.id, project_id: otherProject, body: 'hi' })).error).toBeTruthy();
    const { data: stamp } = await stranger.client.from('issue_stamps').insert({ project_id: otherProject, code: 'x', label: 'X' }).select('id').single();
    expect(
      (
        await editor.client
          .from('issues')
          .update({ stamp_id: stamp?.id })
          .eq('id', item.id as string)
          .select('id')
      ).error,
    ).toBeTruthy();
    expect(
      (
        await stranger.client
          .from('issues')
          .select('id')
          .eq('id', item.id as string)
      ).data,
    ).toEqual([]);
    expect(
      (
        await rpc(stranger, 'set_issue_status', {
          p_id: item.id,
          p_status: 'inProgress',
          p_expected: 'open',
        })
      ).error?.details,
    ).toBe('not_member');
  });

  it('stores inspection types by their normalised code', async () => {
    const insert = (code: string) => editor.client.from('issue_stamps').insert({ project_id: project, code, label: 'Type' }).select('code, color').single();
    expect((await insert('  r c ')).data).toEqual({
      code: 'RC',
      color: '#3b82f6',
    });
    expect((await insert('ABCD')).error?.message).toBe('코드는 1~3자여야 합니다.');
    expect((await reviewer.client.from('issue_stamps').insert({ project_id: project, code: 'Q', label: 'Q' })).error).toBeTruthy();
  });

  it('takes photos as raster images in the item folder only, and comments from reviewers', async () => {
    const item = await newIssue();
    const folder = `${project}/issue_${item.id}__`;
    const png = new Blob([Uint8Array.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, ...new Array(64).fill(0)])], { type: 'image/png' });
    const svg = new Blob(['<svg xmlns="http://www.w3.org/2000/svg"><script>alert(1)</script></svg>'], { type: 'image/svg+xml' });
    expect((await reviewer.client.storage.from('drawings').upload(`${folder}a.png`, png)).error).toBeNull();
    expect((await reviewer.client.storage.from('drawings').upload(`${folder}b.svg`, svg)).error).toBeNull();
    expect((await reviewer.client.storage.from('drawings').upload(`${project}/elsewhere.png`, png)).error).toBeTruthy();
    const photo = (path: string) =>
      reviewer.client
        .from('issue_photos')
        .insert({
          issue_id: item.id,
          project_id: project,
          storage_path: path,
          phase: 'before',
        })
        .select('id');
    expect((await photo(`${folder}a.png`)).error).toBeNull();
    expect((await photo(`${folder}b.svg`)).error).toBeTruthy();
    expect((await photo(`${project}/${sheet}__v1.pdf`)).error).toBeTruthy();
    expect(
      (
        await reviewer.client.from('issue_comments').insert({
          issue_id: item.id,
          project_id: project,
          body: `@[Editor](${editor.id}) 확인 바랍니다`,
        })
      ).error,
    ).toBeNull();
    expect((await viewer.client.from('issue_comments').insert({ issue_id: item.id, project_id: project, body: 'no' })).error).toBeTruthy();
    const heard = await editor.client
      .from('notifications')
      .select('kind')
      .eq('issue_id', item.id as string);
    expect(heard.data).toEqual([{ kind: 'mention' }]);
    expect(
      (
        await editor.client
          .from('issues')
          .delete()
          .eq('id', item.id as string)
          .select('id')
      ).data,
    ).toHaveLength(1);
    expect(
      (
        await owner.client
          .from('issue_photos')
          .select('id')
          .eq('issue_id', item.id as string)
      ).data,
    ).toEqual([]);
  });

  it('lets anyone watch an item, and only item rights add others', async () => {
    const item = await newIssue();
    const watch = (user: TestUser, who: TestUser) =>
      user.client
        .from('issue_watchers')
        .insert({
          issue_id: item.id,
          user_id: who.id,
          project_id: project,
          added_by: user.id,
        })
        .select('id');
    expect((await watch(viewer, viewer)).error).toBeNull();
    expect((await watch(viewer, reviewer)).error).toBeTruthy();
    expect((await watch(editor, reviewer)).error).toBeNull();
    expect((await watch(editor, stranger)).error).toBeTruthy();
    expect(
      (
        await viewer.client
          .from('issue_watchers')
          .delete()
          .eq('issue_id', item.id as string)
          .eq('user_id', reviewer.id)
          .select('id')
      ).data,
    ).toHaveLength(0);
    expect(
      (
        await viewer.client
          .from('issue_watchers')
          .delete()
          .eq('issue_id', item.id as string)
          .eq('user_id', viewer.id)
          .select('id')
      ).data,
    ).toHaveLength(1);
  });
});

describe('RFIs', () => {
  const newRfi = (user: TestUser, extra: Row = {}) =>
    ok(user, 'create_rfi_v2', {
      p_project: project,
      p_subject: ' B2 기둥 배근 간격 확인 요청 ',
      p_question: '간격?',
      p_discipline: null,
      p_due: null,
      p_priority: 'urgent',
      p_sheet: sheet,
      p_page: 0,
      p_x: 10,
      p_y: 20,
      p_attach_path: null,
      p_attach_caption: '',
      ...extra,
    });

  it('creates numbered, pinned RFIs (reviewers too) and keeps the older procedure', async () => {
    const first = await newRfi(reviewer);
    expect(first).toMatchObject({
      subject: 'B2 기둥 배근 간격 확인 요청',
      status: 'open',
      priority: 'urgent',
      chain_id: sheet,
      sheet_id: sheet,
      page_index: 0,
      pin_x: 10,
      pin_y: 20,
      created_by: reviewer.id,
    });
    const older = await ok(editor, 'create_rfi', {
      p_project: project,
      p_subject: 'old',
      p_question: null,
      p_discipline: null,
      p_due: null,
      p_sheet: null,
      p_page: null,
      p_x: null,
      p_y: null,
    });
    expect(older).toMatchObject({
      number: (first.number as number) + 1,
      priority: 'normal',
      sheet_id: null,
    });
    expect(
      (
        await rpc(viewer, 'create_rfi_v2', {
          p_project: project,
          p_subject: 'no',
        })
      ).error?.code,
    ).toBe('42501');
    expect(
      (
        await rpc(editor, 'create_rfi_v2', {
          p_project: project,
          p_subject: 'x',
          p_sheet: otherSheet,
        })
      ).error?.details,
    ).toBe('not_member');
    expect(
      (
        await rpc(editor, 'create_rfi_v2', {
          p_project: project,
          p_subject: 'x',
          p_attach_path: `${project}/${sheet}__v1.pdf`,
        })
      ).error,
    ).toBeTruthy();
  });

  it('answers, moves and hands over RFIs along the status table, with their log', async () => {
    const rfi = await newRfi(reviewer);
    const status = (user: TestUser, target: string, expected: string) =>
      rpc(user, 'set_rfi_status', {
        p_id: rfi.id,
        p_status: target,
        p_expected: expected,
      });
    expect((await status(reviewer, 'inReview', 'open')).error?.code).toBe('42501');
    expect((await status(editor, 'answered', 'open')).error).toBeTruthy();
    expect((await status(editor, 'inReview', 'open')).data?.status).toBe('inReview');
    expect((await status(editor, 'void', 'open')).error?.message).toMatch(/^conflict/);
    expect(
      (
        await rpc(reviewer, 'answer_rfi', {
          p_id: rfi.id,
          p_answer: '  150mm 간격 ',
        })
      ).data,
    ).toMatchObject({
      status: 'answered',
      answer: '150mm 간격',
      answered_by: reviewer.id,
    });
    expect((await rpc(reviewer, 'answer_rfi', { p_id: rfi.id, p_answer: 'again' })).error).toBeTruthy();
    expect((await rpc(editor, 'set_rfi_ball', { p_id: rfi.id, p_ball: stranger.id })).error).toBeTruthy();
    expect((await rpc(editor, 'set_rfi_ball', { p_id: rfi.id, p_ball: reviewer.id })).data?.ball_in_court).toBe(reviewer.id);
    expect((await status(owner, 'closed', 'answered')).data?.status).toBe('closed');
    expect((await status(owner, 'open', 'closed')).data?.status).toBe('open');
    expect((await status(owner, 'void', 'open')).data?.status).toBe('void');
    expect((await status(owner, 'open', 'void')).error).toBeTruthy();
    expect((await activity('rfi_activity', 'rfi_id', rfi.id)).map((row) => `${row.kind}:${row.to_val ?? ''}`)).toEqual([
      'created:',
      'status:inReview',
      'answered:answered',
      `ball:${reviewer.id}`,
      'status:closed',
      'reopened:open',
      'voided:void',
    ]);
    // The ball holder edits the question's fields, never its answer or status.
    const update = (body: Row) =>
      reviewer.client
        .from('rfis')
        .update(body)
        .eq('id', rfi.id as string)
        .select('id');
    expect((await update({ question: 'clearer' })).data).toHaveLength(1);
    expect((await update({ answer: 'forged' })).error?.details).toBe('column_not_writable');
    expect(
      (
        await reviewer.client
          .from('rfis')
          .delete()
          .eq('id', rfi.id as string)
          .select('id')
      ).data,
    ).toHaveLength(0);
  });

  it('takes RFI files from collaborators as new objects in the folder of an RFI of the project only', async () => {
    const rfi = await newRfi(editor);
    const foreign = await ok(stranger, 'create_rfi_v2', {
      p_project: otherProject,
      p_subject: 'x',
    });
    const file = () => new Blob(['%PDF-1.4 answer'], { type: 'application/pdf' });
    const bucket = (user: TestUser) => user.client.storage.from('drawings');
    const folder = `${project}/rfi_${rfi.id}__`;
    const cases: [string, TestUser, string, boolean][] = [
      ['a reviewer, into the RFI folder', reviewer, `${folder}a.pdf`, true],
      ['a viewer', viewer, `${folder}b.pdf`, false],
      ['a folder of no RFI', reviewer, `${project}/rfi_${crypto.randomUUID()}__c.pdf`, false],
      ['an RFI of another project', reviewer, `${project}/rfi_${foreign.id}__d.pdf`, false],
      ['a name that is no record id', reviewer, `${project}/rfi_anything__e.pdf`, false],
      ['a bare folder name', reviewer, folder, false],
    ];
    for (const [name, user, path, allowed] of cases) {
      const { error } = await bucket(user).upload(path, file());
      expect(error === null, name).toBe(allowed);
    }
    // A reviewer adds; replacing what is there stays with the sheet uploaders.
    expect(
      (
        await bucket(reviewer).upload(`${folder}a.pdf`, file(), {
          upsert: true,
        })
      ).error,
    ).toBeTruthy();
    expect((await bucket(reviewer).update(`${folder}a.pdf`, file())).error).toBeTruthy();
    expect((await bucket(editor).upload(`${folder}a.pdf`, file(), { upsert: true })).error).toBeNull();
    const row = await reviewer.client
      .from('rfi_attachments')
      .insert({
        rfi_id: rfi.id,
        project_id: project,
        storage_path: `${folder}a.pdf`,
        caption: '',
      })
      .select('storage_path');
    expect(row.error).toBeNull();
  });

  it('bridges an answered, pinned RFI to one item at its pin', async () => {
    const rfi = await newRfi(editor);
    const bridge = () =>
      rpc(editor, 'create_issue_from_rfi', {
        p_rfi: rfi.id,
        p_title: rfi.subject,
        p_desc: 'answer',
        p_priority: 'urgent',
        p_assignee: null,
        p_due: null,
      });
    expect((await bridge()).error?.message).toContain('공식 회신');
    await ok(reviewer, 'answer_rfi', { p_id: rfi.id, p_answer: 'do it' });
    expect(
      (
        await rpc(reviewer, 'create_issue_from_rfi', {
          p_rfi: rfi.id,
          p_title: 'x',
        })
      ).error?.code,
    ).toBe('42501');
    const item = (await bridge()).data;
    expect(item).toMatchObject({
      source_rfi_id: rfi.id,
      chain_id: sheet,
      sheet_id: sheet,
      pin_x: 10,
      pin_y: 20,
      priority: 'urgent',
      status: 'open',
    });
    const again = await bridge();
    expect(again.error?.code).toBe('23505');
    expect(
      (
        await owner.client
          .from('issues')
          .select('id')
          .eq('source_rfi_id', rfi.id as string)
      ).data,
    ).toHaveLength(1);
    expect(
      (
        await owner.client
          .from('rfis')
          .select('status')
          .eq('id', rfi.id as string)
          .single()
      ).data?.status,
    ).toBe('answered');
  });
});
