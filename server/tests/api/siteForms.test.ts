// Daily logs, safety inspections and the drawing approval line: a form is its author's draft until
// submitted and final afterwards on every path (REST update, upsert, delete); one daily log per
// project and date; approval steps only by their own signer, in order, recorded on the server.
import { beforeAll, describe, expect, it } from 'vitest';
import { drawable, projectWith, sheetIn, useBackend, type TestUser } from './fixture';

const backend = useBackend();

let owner: TestUser;
let editor: TestUser;
let reviewer: TestUser;
let viewer: TestUser;
let stranger: TestUser;
let project: string;
let day = 0;
/** A date no other case of the file uses. */
const freshDate = () => `2026-03-${String((day += 1)).padStart(2, '0')}`;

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
});

async function newLog(user: TestUser, fields: Record<string, unknown> = {}) {
  return user.client
    .from('daily_logs')
    .insert({
      project_id: project,
      log_date: freshDate(),
      weather: '맑음',
      body: { workToday: '골조' },
      ...fields,
    })
    .select('*')
    .single();
}

async function stored(id: string) {
  return (await owner.client.from('daily_logs').select('*').eq('id', id).single()).data as Record<string, unknown>;
}

describe('daily logs', () => {
  it('writers insert as the author; others are refused', async () => {
    const made = await newLog(editor, { author: owner.id });
    expect(made.error).toBeNull();
    expect(made.data).toMatchObject({
      author: editor.id,
      status: 'draft',
      weather: '맑음',
      body: { workToday: '골조' },
    });
    for (const user of [reviewer, viewer, stranger]) {
      expect((await newLog(user)).error?.code, user.email).toBe('42501');
    }
    // Everyone in the project reads it; an outsider sees nothing.
    expect((await viewer.client.from('daily_logs').select('id').eq('id', made.data!.id)).data).toHaveLength(1);
    expect((await stranger.client.from('daily_logs').select('id').eq('id', made.data!.id)).data).toHaveLength(0);
  });

  it('a second log for the same date is refused as a duplicate and nothing is created', async () => {
    const date = freshDate();
    expect((await newLog(editor, { log_date: date })).error).toBeNull();
    const second = await newLog(owner, { log_date: date });
    expect(second.error?.code).toBe('23505');
    expect(second.error?.message).toMatch(/duplicate|unique/);
    expect((await owner.client.from('daily_logs').select('id').eq('project_id', project).eq('log_date', date)).data).toHaveLength(1);
  });

  it('the author saves and submits a draft; a submitted log is final on every path', async () => {
    const { data } = await newLog(editor);
    const id = data!.id as string;
    expect(
      (
        await editor.client
          .from('daily_logs')
          .update({ temperature: '5℃', body: { notes: 'n' } })
          .eq('id', id)
      ).error,
    ).toBeNull();
    expect((await editor.client.from('daily_logs').update({ status: 'submitted' }).eq('id', id).select('id')).data).toHaveLength(1);
    const before = await stored(id);
    expect(before).toMatchObject({ status: 'submitted', temperature: '5℃' });

    const attempts: [string, () => PromiseLike<{ error: unknown; data?: unknown }>][] = [
      ['update', () => editor.client.from('daily_logs').update({ weather: '비' }).eq('id', id).select('id')],
      ['back to draft', () => editor.client.from('daily_logs').update({ status: 'draft' }).eq('id', id).select('id')],
      [
        'upsert by id',
        () =>
          editor.client
            .from('daily_logs')
            .upsert({
              id,
              project_id: project,
              log_date: before.log_date,
              weather: '비',
            })
            .select('id'),
      ],
      [
        'upsert by date',
        () =>
          editor.client
            .from('daily_logs')
            .upsert({ project_id: project, log_date: before.log_date, weather: '비' }, { onConflict: 'project_id,log_date' })
            .select('id'),
      ],
      ['delete', () => editor.client.from('daily_logs').delete().eq('id', id).select('id')],
      ['owner update', () => owner.client.from('daily_logs').update({ weather: '비' }).eq('id', id).select('id')],
      ['owner delete', () => owner.client.from('daily_logs').delete().eq('id', id).select('id')],
    ];
    for (const [name, attempt] of attempts) {
      const answer = await attempt();
      // Refused outright, or matched no row it could change.
      const changed = !answer.error && Array.isArray(answer.data) && answer.data.length > 0;
      expect(changed, name).toBe(false);
    }
    expect(await stored(id)).toEqual(before);
  });

  it("another writer neither edits, submits nor deletes the author's draft; the author deletes it", async () => {
    const { data } = await newLog(editor);
    const id = data!.id as string;
    expect((await owner.client.from('daily_logs').update({ weather: '비' }).eq('id', id).select('id')).data).toHaveLength(0);
    expect((await owner.client.from('daily_logs').update({ status: 'submitted' }).eq('id', id).select('id')).data).toHaveLength(0);
    expect((await owner.client.from('daily_logs').delete().eq('id', id).select('id')).data).toHaveLength(0);
    expect(
      (
        await owner.client
          .from('daily_logs')
          .upsert({
            id,
            project_id: project,
            log_date: data!.log_date,
            weather: '비',
          })
          .select('id')
      ).error?.code,
    ).toBe('42501');
    expect((await stored(id)).weather).toBe('맑음');
    expect((await editor.client.from('daily_logs').delete().eq('id', id).select('id')).data).toHaveLength(1);
  });

  it.each([
    ['a date that is no date', { log_date: '2026-13-40' }],
    ['an unknown status', { status: 'approved' }],
    ['a body that is not an object', { body: [1, 2] }],
  ])('refuses %s', async (_name, fields) => {
    expect((await newLog(editor, fields)).error?.code).toBe('22023');
  });
});

describe('inspections', () => {
  it('follow the same draft and submit rule, without a unique date', async () => {
    const insert = () =>
      editor.client
        .from('inspection_logs')
        .insert({
          project_id: project,
          inspection_date: '2026-04-01',
          inspection_type: '일일점검',
          body: { items: [], defects: [], overall: '' },
        })
        .select('id')
        .single();
    const first = await insert();
    expect(first.error).toBeNull();
    expect((await insert()).error).toBeNull();
    const id = first.data!.id as string;
    expect((await viewer.client.from('inspection_logs').update({ area: 'x' }).eq('id', id).select('id')).data ?? []).toHaveLength(0);
    expect((await editor.client.from('inspection_logs').update({ status: 'submitted' }).eq('id', id).select('id')).data).toHaveLength(1);
    expect((await editor.client.from('inspection_logs').update({ area: 'B1' }).eq('id', id).select('id')).data).toHaveLength(0);
    expect((await editor.client.from('inspection_logs').delete().eq('id', id).select('id')).data).toHaveLength(0);
  });

  it('the drafts of a user across projects, with author and status filters', async () => {
    const other = await projectWith(editor);
    await editor.client.from('inspection_logs').insert({ project_id: other, inspection_date: '2026-04-02', body: {} });
    const { data, error } = await editor.client
      .from('inspection_logs')
      .select('project_id, status')
      .in('project_id', [project, other])
      .eq('author', editor.id)
      .eq('status', 'draft')
      .order('updated_at', { ascending: false, nullsFirst: false })
      .limit(50);
    expect(error).toBeNull();
    expect(new Set(data!.map((r) => r.project_id))).toEqual(new Set([project, other]));
    expect(data!.every((r) => r.status === 'draft')).toBe(true);
  });
});

describe('approval line', () => {
  let sheet: string;
  let markupId: string;
  beforeAll(async () => {
    sheet = await sheetIn(owner, project);
    const saved = await editor.client.rpc('save_markups', {
      p_sheet: sheet,
      p_rows: [
        {
          ann_id: 'm1',
          kind: 'rect',
          page_index: 0,
          payload: { ...drawable('m1'), id: 'm1', type: 'rect', pageIndex: 0 },
        },
      ],
      p_removed: [],
    });
    if (saved.error) throw new Error(saved.error.message);
    const { data } = await editor.client.from('markups').select('id').eq('sheet_id', sheet).eq('ann_id', 'm1').single();
    markupId = data!.id as string;
    await editor.client.rpc('publish_markups', {
      p_ids: [markupId],
      p_publish: true,
    });
  });

  const line = (steps: [string, TestUser][]) =>
    editor.client.rpc('create_approval_line', {
      p_sheet: sheet,
      p_title: '도면 승인',
      p_steps: steps.map(([role, u]) => ({ role, assignee: u.id })),
    });
  const sign = (user: TestUser, id: string, step: number, approve: boolean, comment: string | null = null) =>
    user.client.rpc('sign_approval_step', {
      p_line: id,
      p_step: step,
      p_approve: approve,
      p_comment: comment,
    });

  it('signers must be members; steps go in order, each by its own signer, recorded with time', async () => {
    expect((await line([['작성', stranger]])).error?.message).toMatch(/멤버/);
    expect(
      (
        await viewer.client.rpc('create_approval_line', {
          p_sheet: sheet,
          p_title: null,
          p_steps: [{ role: 'x', assignee: viewer.id }],
        })
      ).error?.code,
    ).toBe('42501');
    const made = await line([
      ['작성', editor],
      ['검토', reviewer],
      ['승인', owner],
    ]);
    expect(made.error).toBeNull();
    const id = made.data.id as string;
    // The reviewer hears of their turn only once the line reaches them.
    expect((await sign(reviewer, id, 1, true)).error?.message).toBe('현재 결재 차례인 단계만 승인할 수 있습니다.');
    expect((await sign(owner, id, 0, true)).error?.code).toBe('42501');
    const first = await sign(editor, id, 0, true, 'ok');
    expect(first.data).toMatchObject({
      status: 'in-progress',
      current_step: 1,
    });
    expect(first.data.steps[0]).toMatchObject({
      status: 'approved',
      signed_by: editor.id,
      comment: 'ok',
    });
    expect(Date.parse(first.data.steps[0].signed_at)).not.toBeNaN();
    // Stamping before the line has ended is refused.
    expect(
      (
        await editor.client.rpc('apply_approval_review', {
          p_line: id,
          p_ids: [markupId],
        })
      ).error,
    ).not.toBeNull();
    const turn = await reviewer.client.from('notifications').select('kind, sheet_id').eq('sheet_id', sheet);
    expect(turn.data).toContainEqual({ kind: 'review', sheet_id: sheet });
    expect((await sign(reviewer, id, 1, true)).data.current_step).toBe(2);
    const done = await sign(owner, id, 2, true);
    expect(done.data.status).toBe('approved');
    expect((await sign(owner, id, 2, true)).error?.message).toBe('이미 종료된 결재선은 승인할 수 없습니다.');
    // Only now may the result stamp the markups, through the review rules.
    expect(
      (
        await viewer.client.rpc('apply_approval_review', {
          p_line: id,
          p_ids: [markupId],
        })
      ).data,
    ).toBe(0);
    expect(
      (
        await reviewer.client.rpc('apply_approval_review', {
          p_line: id,
          p_ids: [markupId],
        })
      ).data,
    ).toBe(1);
    const { data: markup } = await owner.client.from('markups').select('review_status').eq('id', markupId).single();
    expect(markup!.review_status).toBe('approved');
    expect((await viewer.client.rpc('get_approval_line', { p_sheet: sheet })).data.id).toBe(id);
  });

  it('a rejection needs a reason and skips the steps left; reset starts a new line for the creator only', async () => {
    const made = await line([
      ['검토', reviewer],
      ['승인', owner],
    ]);
    const id = made.data.id as string;
    expect((await sign(reviewer, id, 0, false, '  ')).error?.message).toBe('반려 시에는 반려 사유(의견)를 반드시 입력해야 합니다.');
    const rejected = await sign(reviewer, id, 0, false, '치수 누락');
    expect(rejected.data.status).toBe('rejected');
    expect(rejected.data.steps.map((s: { status: string }) => s.status)).toEqual(['rejected', 'skipped']);
    expect((await reviewer.client.rpc('reset_approval_line', { p_line: id })).error?.code).toBe('42501');
    const fresh = await editor.client.rpc('reset_approval_line', {
      p_line: id,
    });
    expect(fresh.data).toMatchObject({
      status: 'in-progress',
      current_step: 0,
    });
    expect(fresh.data.id).not.toBe(id);
    expect(fresh.data.steps.map((s: { assignee: string }) => s.assignee)).toEqual([reviewer.id, owner.id]);
    // The superseded line is a record: a view still showing it is told, and nothing is signed.
    const stale = await sign(reviewer, id, 0, true);
    expect(stale.error?.message).toBe('결재선이 초기화되었거나 새 결재선으로 바뀌었습니다. 최신 결재선을 확인하세요.');
    expect(stale.error?.details).toBe('stale_status');
    const again = await line([['검토', reviewer]]);
    expect((await sign(reviewer, fresh.data.id, 0, true)).error?.details).toBe('stale_status');
    expect((await sign(reviewer, again.data.id, 0, true)).data.status).toBe('approved');
    // The approval line is not written through REST.
    expect((await owner.client.from('approval_lines').update({ status: 'approved' }).eq('id', fresh.data.id).select('id')).data ?? []).toHaveLength(0);
  });
});
