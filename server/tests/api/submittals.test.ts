// Submittals and change orders: their procedures walk the status tables, refuse stale calls with
// "conflict", keep answered reviews when a reviewer is withdrawn, and link only what lies in the
// change order's own project.
import { beforeAll, describe, expect, it } from 'vitest';
import { drawable, projectWith, sheetIn, useBackend, type TestUser } from './fixture';

const backend = useBackend();

let owner: TestUser;
let editor: TestUser;
let reviewer: TestUser;
let viewer: TestUser;
let project: string;
let sheet: string;
let otherProject: string;

type Row = Record<string, unknown>;
type Failure = { message: string; code?: string; details?: string } | null;

async function rpc(user: TestUser, name: string, args: Row): Promise<{ data: Row | null; error: Failure }> {
  const { data, error } = await user.client.rpc(name, args);
  return { data: (data as Row | null) ?? null, error };
}

async function ok(user: TestUser, name: string, args: Row): Promise<Row> {
  const { data, error } = await rpc(user, name, args);
  if (error || !data) throw new Error(`${name}: ${error?.message}`);
  return data;
}

const newSubmittal = (by: TestUser = editor, inProject = project) =>
  ok(by, 'create_submittal', { p_project: inProject, p_title: '  철골 제작도 1차 ', p_type: 'shopDrawing', p_spec_section: ' ', p_due: null });

const move = (by: TestUser, row: Row, status: string, expected = row.status) =>
  rpc(by, 'set_submittal_status', { p_id: row.id, p_status: status, p_expected: expected });

async function inReview(): Promise<Row> {
  const row = await newSubmittal();
  return ok(editor, 'set_submittal_status', { p_id: row.id, p_status: 'inReview', p_expected: 'open' });
}

async function activity(id: unknown): Promise<string[]> {
  const { data, error } = await owner.client
    .from('submittal_activity')
    .select('kind')
    .eq('item_id', id as string)
    .order('created_at');
  if (error) throw new Error(error.message);
  return (data ?? []).map((row) => row.kind as string);
}

beforeAll(async () => {
  [owner, editor, reviewer, viewer] = await Promise.all([backend.user('Owner'), backend.user('Editor'), backend.user('Reviewer'), backend.user('Viewer')]);
  project = await projectWith(owner, [
    [editor, 'editor'],
    [reviewer, 'reviewer'],
    [viewer, 'viewer'],
  ]);
  sheet = await sheetIn(owner, project);
  otherProject = await projectWith(owner, [[editor, 'editor']]);
});

describe('submittals', () => {
  it('are numbered per project, trimmed, and start open at revision 0', async () => {
    const first = await newSubmittal();
    const second = await newSubmittal(reviewer);
    expect(first).toMatchObject({ title: '철골 제작도 1차', spec_section: null, submittal_type: 'shopDrawing', status: 'open', revision: 0 });
    expect(Number(second.number)).toBe(Number(first.number) + 1);
    expect((await rpc(viewer, 'create_submittal', { p_project: project, p_title: 'x' })).error?.code).toBe('42501');
    expect((await rpc(editor, 'create_submittal', { p_project: project, p_title: 'x', p_type: 'poster' })).error).not.toBeNull();
  });

  it('move along the status table, refusing stale, unknown and unauthorised moves', async () => {
    const row = await newSubmittal();
    const cases: Array<[TestUser, string, string, string | null]> = [
      [reviewer, 'inReview', 'open', 'missing_capability'],
      [editor, 'approved', 'open', 'P0001'], // only a compiled disposition approves
      [editor, 'inReview', 'draft', 'stale_status'],
      [editor, 'inReview', 'open', null],
      [editor, 'open', 'inReview', 'P0001'],
      [owner, 'void', 'inReview', null],
      [owner, 'open', 'void', 'P0001'],
    ];
    const outcomes = [];
    for (const [by, to, expected] of cases) {
      const { error } = await move(by, row, to, expected);
      outcomes.push(error ? (error.details === 'stale_status' || error.details === 'missing_capability' ? error.details : error.code) : null);
    }
    expect(outcomes).toEqual(cases.map((c) => c[3]));
    expect(await activity(row.id)).toEqual(['created', 'status', 'voided']);
  });

  it('compile only while in review: a second compile or one after a void is a conflict', async () => {
    const open = await newSubmittal();
    const early = await rpc(editor, 'compile_submittal', { p_id: open.id, p_disposition: 'approved' });
    expect(early.error?.message).toMatch(/^conflict/);

    const row = await inReview();
    const [a, b] = await Promise.all([
      rpc(editor, 'compile_submittal', { p_id: row.id, p_disposition: 'approvedAsNoted' }),
      rpc(owner, 'compile_submittal', { p_id: row.id, p_disposition: 'rejected' }),
    ]);
    expect([a.error, b.error].filter((e) => e === null)).toHaveLength(1);
    expect([a.error, b.error].find((e) => e !== null)?.message).toMatch(/^conflict/);

    const voided = await inReview();
    await ok(owner, 'set_submittal_status', { p_id: voided.id, p_status: 'void', p_expected: 'inReview' });
    expect((await rpc(editor, 'compile_submittal', { p_id: voided.id, p_disposition: 'approved' })).error?.message).toMatch(/^conflict/);
    expect((await rpc(reviewer, 'compile_submittal', { p_id: row.id, p_disposition: 'approved' })).error?.code).toBe('42501');
  });

  it('a compiled revise goes back to the submitter, whose resubmission counts a revision', async () => {
    const created = await newSubmittal(reviewer);
    await ok(editor, 'set_submittal_status', { p_id: created.id, p_status: 'inReview', p_expected: 'open' });
    const revise = await ok(editor, 'compile_submittal', { p_id: created.id, p_disposition: 'reviseResubmit' });
    expect(revise).toMatchObject({ status: 'revise', final_disposition: 'reviseResubmit' });
    // The creator resubmits even without the manager's right.
    const again = await ok(reviewer, 'set_submittal_status', { p_id: created.id, p_status: 'open', p_expected: 'revise' });
    expect(again).toMatchObject({ status: 'open', revision: 1, final_disposition: null });
    expect(await activity(created.id)).toEqual(['created', 'status', 'disposition', 'revised']);
  });

  it('keeps reviewers in the order set, answers one review at a time, and keeps answered reviews when withdrawn', async () => {
    const row = await newSubmittal();
    const second = await ok(editor, 'add_submittal_reviewer', { p_item: row.id, p_reviewer: reviewer.id, p_sequence: 2 });
    const first = await ok(editor, 'add_submittal_reviewer', { p_item: row.id, p_reviewer: viewer.id, p_sequence: 1 });
    expect((await rpc(editor, 'add_submittal_reviewer', { p_item: row.id, p_reviewer: viewer.id, p_sequence: 3 })).error).not.toBeNull();
    const order = await owner.client
      .from('submittal_reviews')
      .select('reviewer')
      .eq('item_id', row.id as string)
      .order('sequence_order');
    expect(order.data?.map((r) => r.reviewer)).toEqual([viewer.id, reviewer.id]);

    // A reviewer answers their own review only; a manager answers any.
    expect((await rpc(reviewer, 'submit_review', { p_review: first.id, p_response: 'approved' })).error?.code).toBe('42501');
    const answered = await ok(reviewer, 'submit_review', { p_review: second.id, p_response: 'rejected', p_comment: '  치수 누락 ' });
    expect(answered).toMatchObject({ response: 'rejected', comment: '치수 누락' });
    expect((await rpc(editor, 'submit_review', { p_review: second.id, p_response: 'approved' })).error?.message).toMatch(/^conflict/);

    // Direct deletion reaches pending reviews only; the procedure withdraws an answered one.
    const direct = await editor.client
      .from('submittal_reviews')
      .delete()
      .eq('id', second.id as string)
      .select('id');
    expect(direct.data ?? []).toHaveLength(0);
    const withdrawn = await ok(editor, 'remove_submittal_reviewer', { p_review: second.id });
    expect(withdrawn).toMatchObject({ response: 'rejected', comment: '치수 누락' });
    expect(withdrawn.withdrawn_at).toBeTruthy();
    await rpc(editor, 'remove_submittal_reviewer', { p_review: first.id });
    const left = await owner.client
      .from('submittal_reviews')
      .select('id')
      .eq('item_id', row.id as string);
    expect(left.data?.map((r) => r.id)).toEqual([second.id]);
  });

  it('lets the fields be edited directly but never the status or the revision', async () => {
    const row = await newSubmittal();
    const edited = await editor.client
      .from('submittal_items')
      .update({ spec_section: 'KCS 14 31 10', due_date: '2027-01-31' })
      .eq('id', row.id as string)
      .select('*')
      .single();
    expect(edited.data).toMatchObject({ spec_section: 'KCS 14 31 10', due_date: '2027-01-31' });
    const forged = await editor.client
      .from('submittal_items')
      .update({ status: 'approved' })
      .eq('id', row.id as string);
    expect(forged.error).not.toBeNull();
    expect(
      (
        await viewer.client
          .from('submittal_items')
          .update({ title: 'x' })
          .eq('id', row.id as string)
          .select('id')
      ).data ?? [],
    ).toHaveLength(0);
    // An edit made over an older copy (its updated_at) matches no row: the client reads that as a conflict.
    const stale = await editor.client
      .from('submittal_items')
      .update({ discipline: '구조' })
      .eq('id', row.id as string)
      .eq('updated_at', row.updated_at as string)
      .select('id');
    expect(stale.data ?? []).toHaveLength(0);
    const current = await editor.client
      .from('submittal_items')
      .update({ discipline: '구조' })
      .eq('id', row.id as string)
      .eq('updated_at', edited.data!.updated_at as string)
      .select('id');
    expect(current.data).toHaveLength(1);
  });

  it('take files from the members who collaborate, into their own folder only', async () => {
    const row = await newSubmittal();
    const foreign = await newSubmittal(editor, otherProject);
    const pdf = new Blob(['%PDF-1.4\n%%EOF\n'], { type: 'application/pdf' });
    const put = (user: TestUser, path: string) => user.client.storage.from('drawings').upload(path, pdf);
    const own = `${project}/submittal_${row.id as string}__${crypto.randomUUID()}.pdf`;
    expect((await put(reviewer, own)).error).toBeNull();
    const attached = await reviewer.client
      .from('submittal_attachments')
      .insert({ item_id: row.id, project_id: project, storage_path: own, caption: '', version: 1, kind: 'other' });
    expect(attached.error).toBeNull();
    expect((await put(viewer, `${project}/submittal_${row.id as string}__${crypto.randomUUID()}.pdf`)).error).not.toBeNull();
    // Another project's submittal is no folder of this project.
    expect((await put(reviewer, `${project}/submittal_${foreign.id as string}__${crypto.randomUUID()}.pdf`)).error).not.toBeNull();
  });
});

describe('change orders', () => {
  const create = (by: TestUser, links: Row[] = [], inProject = project) =>
    rpc(by, 'create_change_order', {
      p_project: inProject,
      p_title: ' 철골 보강 ',
      p_reason_type: 'design',
      p_description: null,
      p_impact_amount: null,
      p_links: links,
    });

  it('run from draft through review to approval, refusing stale and unauthorised steps', async () => {
    const { data: order } = await create(editor);
    expect(order).toMatchObject({ title: '철골 보강', status: 'draft', impact_amount: null });
    const step = (by: TestUser, status: string, expected: string) =>
      rpc(by, 'set_change_order_status', { p_co_id: order!.id, p_status: status, p_expected: expected });
    expect((await step(reviewer, 'open', 'draft')).error?.code).toBe('42501');
    expect((await step(editor, 'approved', 'draft')).error).not.toBeNull();
    expect((await rpc(editor, 'approve_change_order', { p_co_id: order!.id, p_approval_notes: null })).error?.message).toMatch(/^conflict/);
    expect((await step(editor, 'open', 'draft')).error).toBeNull();
    expect((await step(editor, 'open', 'draft')).error?.message).toMatch(/^conflict/);
    const [a, b] = await Promise.all([
      rpc(editor, 'approve_change_order', { p_co_id: order!.id, p_approval_notes: null }),
      rpc(owner, 'approve_change_order', { p_co_id: order!.id, p_approval_notes: null }),
    ]);
    expect([a.error, b.error].filter((e) => e === null)).toHaveLength(1);
    const approved = a.data ?? b.data;
    expect(approved).toMatchObject({ status: 'approved' });
    expect(approved?.approved_by).toBeTruthy();
    expect((await step(editor, 'closed', 'approved')).data).toMatchObject({ status: 'closed' });
    expect(
      (
        await reviewer.client
          .from('change_orders')
          .delete()
          .eq('id', order!.id as string)
          .select('id')
      ).data ?? [],
    ).toHaveLength(0);
    expect(
      (
        await owner.client
          .from('change_orders')
          .delete()
          .eq('id', order!.id as string)
          .select('id')
      ).data,
    ).toHaveLength(1);
  });

  it('link only submittals, markups and inspection items of their own project', async () => {
    const submittal = await newSubmittal();
    const foreign = await newSubmittal(editor, otherProject);
    const markup = await editor.client
      .from('markups')
      .insert({ sheet_id: sheet, project_id: project, ann_id: 'co-m', kind: 'rect', payload: drawable('co-m'), page_index: 0 })
      .select('id')
      .single();
    const issue = await ok(editor, 'create_issue', { p_sheet: sheet, p_page: 0, p_x: 1, p_y: 1, p_title: '균열' });

    const refused = await create(editor, [{ linked_type: 'submittal', linked_id: foreign.id }]);
    expect(refused.error).not.toBeNull();
    const orders = await owner.client.from('change_orders').select('id').eq('project_id', project);
    const created = await create(editor, [{ linked_type: 'submittal', linked_id: submittal.id }]);
    expect((await owner.client.from('change_orders').select('id').eq('project_id', project)).data).toHaveLength((orders.data ?? []).length + 1);
    const co = created.data!.id;

    const link = (type: string, id: unknown) => rpc(editor, 'add_change_order_link', { p_co_id: co, p_linked_type: type, p_linked_id: id, p_impact_notes: '' });
    const outcomes = {
      markup: (await link('markup', markup.data!.id)).error === null,
      issue: (await link('issue', issue.id)).error === null,
      again: (await link('submittal', submittal.id)).error === null,
      foreignSubmittal: (await link('submittal', foreign.id)).error === null,
      wrongKind: (await link('issue', submittal.id)).error === null,
      unknownKind: (await link('rfi', submittal.id)).error === null,
      notAnId: (await link('markup', "x' OR '1'='1")).error === null,
    };
    expect(outcomes).toEqual({ markup: true, issue: true, again: false, foreignSubmittal: false, wrongKind: false, unknownKind: false, notAnId: false });
    const links = await owner.client
      .from('change_order_links')
      .select('id, linked_type')
      .eq('change_order_id', co as string)
      .order('created_at');
    expect(links.data?.map((l) => l.linked_type)).toEqual(['submittal', 'markup', 'issue']);
    expect((await rpc(reviewer, 'remove_change_order_link', { p_link_id: links.data![0]!.id })).error?.code).toBe('42501');
    expect((await rpc(editor, 'remove_change_order_link', { p_link_id: links.data![0]!.id })).error).toBeNull();
  });
});
