import { randomUUID } from 'node:crypto';
import { beforeAll, describe, expect, it } from 'vitest';
import { projectWith, sheetIn, useBackend, type TestUser } from './fixture';

const backend = useBackend({ args: ['--max-body-bytes', '1048576'] });

describe('reading with filters and headers', () => {
  let owner: TestUser;
  let project: string;
  const names = ['Alpha', 'beta', 'Gamma, the "third"', 'delta;(x)', "O'Brien"];

  beforeAll(async () => {
    owner = await backend.user();
    project = await projectWith(owner);
    for (const [i, name] of names.entries()) {
      await sheetIn(owner, project, {
        name,
        sheet_no: `S-${i}`,
        page_count: i + 1,
        discipline: i % 2 ? null : 'arch',
        is_current: i !== 4,
      });
    }
  });

  const sheets = () => owner.client.from('sheets').select('name').eq('project_id', project);
  const namesOf = (rows: Array<{ name: string }> | null) => (rows ?? []).map((row) => row.name).sort();

  it.each([
    ['eq', () => sheets().eq('name', 'Alpha'), ['Alpha']],
    ['neq', () => sheets().neq('page_count', 1), ['Gamma, the "third"', "O'Brien", 'beta', 'delta;(x)']],
    ['gt/lte', () => sheets().gt('page_count', 2).lte('page_count', 4), ['Gamma, the "third"', 'delta;(x)']],
    ['gte/lt', () => sheets().gte('page_count', 4).lt('page_count', 6), ["O'Brien", 'delta;(x)']],
    ['like (case-sensitive)', () => sheets().like('name', '%a'), ['Alpha', 'beta']],
    ['ilike', () => sheets().ilike('name', 'a%'), ['Alpha']],
    ['is null', () => sheets().is('discipline', null), ['beta', 'delta;(x)']],
    ['is boolean', () => sheets().is('is_current', false), ["O'Brien"]],
    [
      'in with quotes, commas and parentheses',
      () => sheets().in('name', ['Gamma, the "third"', 'delta;(x)', "O'Brien"]),
      ['Gamma, the "third"', "O'Brien", 'delta;(x)'],
    ],
    ['not', () => sheets().not('discipline', 'is', null), ['Alpha', 'Gamma, the "third"', "O'Brien"]],
    ['or', () => sheets().or('name.eq.Alpha,page_count.gte.5'), ['Alpha', "O'Brien"]],
    ['or with nested and', () => sheets().or('name.eq.beta,and(discipline.eq.arch,page_count.gt.2)'), ['Gamma, the "third"', "O'Brien", 'beta']],
    ['quoted value inside or', () => sheets().or('name.eq."Gamma, the \\"third\\"",name.eq.beta'), ['Gamma, the "third"', 'beta']],
  ] as const)('%s', async (_name, query, expected) => {
    const { data, error } = await query();
    expect(error).toBeNull();
    expect(namesOf(data as Array<{ name: string }>)).toEqual([...expected].sort());
  });

  it('orders with null placement, limits, offsets and ranges', async () => {
    const ordered = await sheets().order('discipline', { ascending: true, nullsFirst: true }).order('page_count');
    expect(ordered.data!.map((row) => row.name)).toEqual(['beta', 'delta;(x)', 'Alpha', 'Gamma, the "third"', "O'Brien"]);
    const page = await sheets().order('page_count', { ascending: false }).range(1, 2);
    expect(page.data!.map((row) => row.name)).toEqual(['delta;(x)', 'Gamma, the "third"']);
    const limited = await sheets().order('page_count').limit(2);
    expect(limited.data!.map((row) => row.name)).toEqual(['Alpha', 'beta']);
  });

  it('counts exactly, also with HEAD, and reports the range', async () => {
    const counted = await owner.client.from('sheets').select('name', { count: 'exact' }).eq('project_id', project).limit(2);
    expect(counted.count).toBe(5);
    expect(counted.data).toHaveLength(2);
    const head = await owner.client.from('sheets').select('*', { count: 'exact', head: true }).eq('project_id', project);
    expect(head.count).toBe(5);
    expect(head.data).toBeNull();
    const raw = await backend.rest(`/rest/v1/sheets?project_id=eq.${project}&select=id&offset=1&limit=2`, {
      token: owner.token,
      headers: { Prefer: 'count=exact' },
    });
    expect(raw.headers.get('content-range')).toBe('1-2/5');
  });

  it('answers single and maybeSingle', async () => {
    const one = await sheets().eq('name', 'Alpha').single();
    expect(one.data).toEqual({ name: 'Alpha' });
    const none = await sheets().eq('name', 'nothing').single();
    expect(none.error?.code).toBe('PGRST116');
    const many = await sheets().single();
    expect(many.error?.code).toBe('PGRST116');
    expect((await sheets().eq('name', 'nothing').maybeSingle()).data).toBeNull();
    expect((await sheets().eq('name', 'beta').maybeSingle()).data).toEqual({ name: 'beta' });
  });

  it('returns JSON columns as JSON and filters them by containment', async () => {
    const { data } = await owner.client.from('sheets').select('calibration, review_status_counts').eq('project_id', project).limit(1).single();
    expect(data).toEqual({ calibration: {}, review_status_counts: {} });
    const contains = await owner.client.from('sheets').select('id').eq('project_id', project).contains('calibration', {});
    expect(contains.data).toHaveLength(5);
  });
});

describe('writing', () => {
  it('inserts, upserts on a conflict target, updates and deletes with representation', async () => {
    const owner = await backend.user();
    const project = await projectWith(owner);
    const inserted = await owner.client
      .from('sheets')
      .insert([
        { project_id: project, name: 'one', sheet_no: 'U-1', version_no: 1 },
        { project_id: project, name: 'two', sheet_no: 'U-2', version_no: 1 },
      ])
      .select('name, sheet_no');
    expect(inserted.data).toEqual([
      { name: 'one', sheet_no: 'U-1' },
      { name: 'two', sheet_no: 'U-2' },
    ]);
    const upserted = await owner.client
      .from('sheets')
      .upsert({ project_id: project, sheet_no: 'U-1', version_no: 1, name: 'one again' }, { onConflict: 'project_id,sheet_no,version_no' })
      .select('name');
    expect(upserted.data).toEqual([{ name: 'one again' }]);
    const count = await owner.client.from('sheets').select('*', { count: 'exact', head: true }).eq('project_id', project);
    expect(count.count).toBe(2);

    const updated = await owner.client.from('sheets').update({ scale: '1:50' }).eq('sheet_no', 'U-2').eq('project_id', project).select('scale').single();
    expect(updated.data).toEqual({ scale: '1:50' });
    const removed = await owner.client.from('sheets').delete().eq('sheet_no', 'U-2').eq('project_id', project).select('name');
    expect(removed.data).toEqual([{ name: 'two' }]);
    const minimal = await owner.client.from('sheets').update({ scale: '1:1' }).eq('project_id', project);
    expect(minimal.status).toBe(204);
  });

  it('reports constraint violations with their codes and writes nothing of a failed batch', async () => {
    const owner = await backend.user();
    const project = await projectWith(owner);
    await sheetIn(owner, project, { sheet_no: 'C-1', version_no: 1 });
    const duplicate = await owner.client.from('sheets').insert({ project_id: project, name: 'x', sheet_no: 'C-1', version_no: 1 });
    expect(duplicate.error?.code).toBe('23505');
    expect(duplicate.error?.message).toContain('uq_sheets_chain_version');

    const batch = await owner.client.from('sheets').insert([
      { project_id: project, name: 'fine', sheet_no: 'C-2', version_no: 1 },
      { project_id: project, name: 'dup', sheet_no: 'C-1', version_no: 1 },
    ]);
    expect(batch.error?.code).toBe('23505');
    const left = await owner.client.from('sheets').select('sheet_no').eq('project_id', project);
    expect(left.data).toEqual([{ sheet_no: 'C-1' }]);

    const missing = await owner.client.from('projects').insert({ site: 'no name' });
    expect(missing.error?.code).toBe('23502');
    const operator = backend.operator();
    const orphan = await operator.from('sheets').insert({ project_id: randomUUID(), name: 'orphan' });
    expect(orphan.error?.code).toBe('23503');
  });

  it('refuses bad input with the protocol errors and keeps serving', async () => {
    const owner = await backend.user();
    const cases: Array<[string, RequestInit & { token?: string }, number, string]> = [
      ['/rest/v1/no_such_table', {}, 404, 'PGRST205'],
      ['/rest/v1/sheets?select=nope', {}, 400, '42703'],
      ['/rest/v1/sheets?select=a"b:id', {}, 400, 'PGRST100'],
      ['/rest/v1/sheets?select=x" from sheets;--:id', {}, 400, 'PGRST100'],
      ['/rest/v1/sheets?id=eq.not-a-uuid', {}, 400, '22P02'],
      ['/rest/v1/sheets?page_count=eq.1;drop', {}, 400, '22P02'],
      ['/rest/v1/sheets?name=zz.x', {}, 400, 'PGRST100'],
      ['/rest/v1/sheets?or=(name.eq.a', {}, 400, 'PGRST100'],
      ['/rest/v1/projects', { method: 'POST', body: '{"name": "x",' }, 400, 'PGRST102'],
      ['/rest/v1/projects', { method: 'POST', body: '{"name": "x", "bogus": 1}' }, 400, 'PGRST204'],
      ['/rest/v1/sheets', { method: 'POST', body: '{"name": "x", "page_count": "many"}' }, 400, '22P02'],
    ];
    for (const [path, init, status, code] of cases) {
      const response = await backend.rest(path, { ...init, token: owner.token, headers: { 'content-type': 'application/json' } });
      expect([path, response.status]).toEqual([path, status]);
      expect(await response.json()).toMatchObject({ code });
    }
    const big = await backend
      .rest('/rest/v1/projects', {
        method: 'POST',
        token: owner.token,
        headers: { 'content-type': 'application/json' },
        body: JSON.stringify({ name: 'x'.repeat(2 * 1024 * 1024) }),
      })
      .catch(() => null);
    expect(big === null || big.status === 413).toBe(true);
    expect((await owner.client.from('projects').select('id')).error).toBeNull();
  });
});

describe('cross-origin requests', () => {
  it('answers preflights for the client origins only', async () => {
    const preflight = (origin: string) =>
      fetch(`${backend.url}/rest/v1/projects`, {
        method: 'OPTIONS',
        headers: { Origin: origin, 'Access-Control-Request-Method': 'POST', 'Access-Control-Request-Headers': 'apikey, prefer' },
      });
    const own = await preflight(backend.url);
    expect(own.status).toBe(204);
    expect(own.headers.get('access-control-allow-origin')).toBe(backend.url);
    expect(own.headers.get('access-control-allow-headers')).toBe('apikey, prefer');
    const foreign = await preflight('https://evil.example');
    expect(foreign.headers.get('access-control-allow-origin')).toBeNull();
    const read = await backend.rest('/rest/v1/projects', { headers: { Origin: backend.url } });
    expect(read.headers.get('access-control-expose-headers')).toContain('Content-Range');
  });
});

describe('access rules', () => {
  let owner: TestUser, editor: TestUser, reviewer: TestUser, viewer: TestUser, stranger: TestUser;
  let project: string;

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
    await sheetIn(owner, project);
  });

  it('shows a project only to its members, and the creator as its owner', async () => {
    const members = await viewer.client.from('project_members').select('user_id, role').eq('project_id', project);
    expect(members.data).toContainEqual({ user_id: owner.id, role: 'owner' });
    expect((await stranger.client.from('projects').select('id').eq('id', project)).data).toEqual([]);
    expect((await stranger.client.from('sheets').select('id').eq('project_id', project)).data).toEqual([]);
    expect((await backend.anon().from('projects').select('id')).data).toEqual([]);
  });

  it('gates writes by role', async () => {
    const upload = (who: TestUser) => who.client.from('sheets').insert({ project_id: project, name: 'by role', sheet_no: `R-${randomUUID()}` });
    expect((await upload(editor)).error).toBeNull();
    expect((await upload(reviewer)).error?.code).toBe('42501');
    expect((await upload(viewer)).error?.code).toBe('42501');
    expect((await upload(stranger)).error?.code).toBe('42501');

    const rename = await editor.client.from('projects').update({ name: 'hijack' }).eq('id', project).select();
    expect(rename.data).toEqual([]);
    const promote = await editor.client.from('project_members').update({ role: 'owner' }).eq('user_id', editor.id).select();
    expect(promote.data).toEqual([]);
    const anonInsert = await backend.anon().from('projects').insert({ name: 'anon' });
    expect(anonInsert.error?.code).toBe('42501');
    expect((await owner.client.from('projects').update({ name: 'Renamed' }).eq('id', project).select('name')).data).toEqual([{ name: 'Renamed' }]);
  });

  it('keeps invitation tokens from other members', async () => {
    const invitee = `i${randomUUID().slice(0, 8)}@example.com`;
    const invited = await owner.client.from('invitations').insert({ project_id: project, email: invitee, role: 'editor' }).select('token, status').single();
    expect(invited.data!.token).toMatch(/^[A-Za-z0-9_-]{20,}$/);
    expect(invited.data!.status).toBe('pending');
    const seenByEditor = await editor.client.from('invitations').select('email, token').eq('project_id', project);
    expect(seenByEditor.data).toEqual([{ email: invitee, token: null }]);
  });

  it('transfers ownership to an active member, the former owner staying as editor', async () => {
    const [first, second] = await Promise.all([backend.user(), backend.user()]);
    const own = await projectWith(first, [[second, 'viewer']]);
    expect((await second.client.rpc('transfer_project_ownership', { p_project: own, p_new_owner: second.id })).error?.code).toBe('42501');
    expect((await first.client.rpc('transfer_project_ownership', { p_project: own, p_new_owner: second.id })).error).toBeNull();
    const { data } = await second.client.from('project_members').select('user_id, role').eq('project_id', own).order('role');
    expect(data).toEqual([
      { user_id: first.id, role: 'editor' },
      { user_id: second.id, role: 'owner' },
    ]);
    expect((await second.client.from('projects').select('owner_id').eq('id', own).single()).data).toEqual({ owner_id: second.id });
  });

  it('lets co-members see each other through member identities only', async () => {
    const { data } = await viewer.client.rpc('project_member_identities');
    const ids = (data as Array<{ user_id: string; name: string }>).map((row) => row.user_id);
    expect(ids).toEqual(expect.arrayContaining([owner.id, editor.id, viewer.id]));
    expect(ids).not.toContain(stranger.id);
    expect((await stranger.client.from('profiles').select('id').eq('id', owner.id)).data).toEqual([]);
    expect((await viewer.client.from('profiles').select('name').eq('id', owner.id)).data).toEqual([{ name: 'Owner' }]);
  });
});
