// Notifications: who gets which rows from today's events (mentions, versions, reviews,
// invitations), that each user reads and hears only their own, and the read and acknowledgement
// procedures.
import { createClient, type RealtimeChannel, type SupabaseClient } from '@supabase/supabase-js';
import WebSocket from 'ws';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { clientOptions, drawable, projectTeam, sheetIn, useBackend, type ProjectTeam, type TestUser } from './fixture';

const backend = useBackend();
const opened: SupabaseClient[] = [];
type Transport = NonNullable<NonNullable<Parameters<typeof createClient>[2]>['realtime']>['transport'];

let team: ProjectTeam;
let sheet: string;
let group: string;

const token = (name: string, id: string) => `@[${name}](${id})`;

async function mine(user: TestUser, kind?: string) {
  let query = user.client.from('notifications').select('*').order('created_at');
  if (kind) query = query.eq('kind', kind);
  const { data, error } = await query;
  if (error) throw new Error(error.message);
  return data as Array<Record<string, unknown>>;
}

async function comment(user: TestUser, body: string) {
  return user.client.from('sheet_comments').insert({ project_id: team.project, sheet_id: sheet, body }).select('id');
}

/** The user's bell channel, as the client opens it; resolves once joined, collecting inserts. */
async function bell(user: TestUser): Promise<Array<Record<string, unknown>>> {
  const client = createClient(backend.url, backend.publishableKey, {
    ...clientOptions,
    accessToken: async () => user.token,
    realtime: { transport: WebSocket as unknown as Transport },
  });
  opened.push(client);
  await client.realtime.setAuth(user.token);
  const heard: Array<Record<string, unknown>> = [];
  const channel: RealtimeChannel = client
    .channel(`notifications-bell:${Math.random().toString(36).slice(2, 10)}`)
    .on('postgres_changes', { event: 'INSERT', schema: 'public', table: 'notifications' }, (payload) => heard.push(payload.new));
  await new Promise<void>((resolve, reject) =>
    channel.subscribe((status, error) => (status === 'SUBSCRIBED' ? resolve() : status === 'CHANNEL_ERROR' ? reject(error) : undefined)),
  );
  return heard;
}

async function until(check: () => boolean, what: string, ms = 5000): Promise<void> {
  const deadline = Date.now() + ms;
  while (!check()) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

beforeAll(async () => {
  team = await projectTeam(backend);
  sheet = await sheetIn(team.owner, team.project);
  const made = await team.owner.client.from('project_groups').insert({ project_id: team.project, name: '감리단' }).select('id').single();
  group = made.data!.id as string;
  const placed = await team.owner.client.from('project_group_members').insert({ group_id: group, project_id: team.project, user_id: team.viewer.id });
  expect(placed.error).toBeNull();
});

afterAll(async () => {
  await Promise.all(opened.map((client) => client.removeAllChannels()));
});

describe('mentions', () => {
  it('notify the mentioned members and group members, never the author, leading to the sheet', async () => {
    const body = `${token('Owner', team.owner.id)} ${token('감리단', group)} ${token('Me', team.editor.id)} 확인 부탁드립니다`;
    const written = await comment(team.editor, body);
    expect(written.error).toBeNull();
    const [ownerRows, viewerRows, editorRows, strangerRows] = await Promise.all([
      mine(team.owner, 'mention'),
      mine(team.viewer, 'mention'),
      mine(team.editor, 'mention'),
      mine(team.stranger),
    ]);
    expect(ownerRows).toHaveLength(1);
    expect(ownerRows[0]).toMatchObject({ project_id: team.project, sheet_id: sheet, read_at: null, user_id: team.owner.id });
    expect(viewerRows).toHaveLength(1);
    expect(editorRows).toHaveLength(0);
    expect(strangerRows).toHaveLength(0);
  });

  it('refuse a body that mentions someone outside the project, and keep nothing of it', async () => {
    const written = await comment(team.editor, `hi ${token('Stranger', team.stranger.id)}`);
    expect(written.error?.message).toBe('이 프로젝트의 멤버나 그룹만 멘션할 수 있습니다.');
    expect(await mine(team.stranger)).toHaveLength(0);
    const { data } = await team.owner.client.from('sheet_comments').select('body').eq('sheet_id', sheet);
    expect(data!.some((row) => String(row.body).includes(team.stranger.id))).toBe(false);
  });

  it('are refused to viewers, who may not comment', async () => {
    expect((await comment(team.viewer, `${token('Owner', team.owner.id)} hi`)).error).not.toBeNull();
  });
});

describe('events', () => {
  it('a published sheet version reaches every other member', async () => {
    const next = await sheetIn(team.owner, team.project);
    const { error } = await team.owner.client.rpc('publish_sheet_version', { p_new_sheet: next });
    expect(error).toBeNull();
    for (const member of [team.editor, team.viewer]) {
      expect((await mine(member, 'sheet_version')).map((row) => row.sheet_id)).toContain(next);
    }
    expect((await mine(team.owner, 'sheet_version')).map((row) => row.sheet_id)).not.toContain(next);
  });

  it("a review status set on someone's published markup reaches its author", async () => {
    const drawn = await team.editor.client
      .from('markups')
      .insert({ sheet_id: sheet, project_id: team.project, ann_id: 'rv1', kind: 'rect', payload: drawable('rv1'), page_index: 0 })
      .select('id')
      .single();
    expect(drawn.error).toBeNull();
    expect((await team.editor.client.rpc('publish_markups', { p_ids: [drawn.data!.id], p_publish: true })).error).toBeNull();
    expect((await team.owner.client.rpc('set_markup_review', { p_ids: [drawn.data!.id], p_status: 'approved' })).error).toBeNull();
    expect((await mine(team.editor, 'status')).map((row) => row.sheet_id)).toContain(sheet);
    expect(await mine(team.owner, 'status')).toHaveLength(0);
  });

  it('an invitation reaches an invitee who has an account', async () => {
    const invitee = await backend.user('Invitee');
    const invited = await team.owner.client.from('invitations').insert({ project_id: team.project, email: invitee.email, role: 'viewer' });
    expect(invited.error).toBeNull();
    expect(await mine(invitee, 'invitation')).toMatchObject([{ project_id: team.project }]);
  });
});

describe('access', () => {
  it('mark_notifications_read changes only the caller’s own rows', async () => {
    const ownerIds = (await mine(team.owner)).map((row) => row.id as string);
    expect(ownerIds.length).toBeGreaterThan(0);
    const foreign = await team.viewer.client.rpc('mark_notifications_read', { p_ids: ownerIds });
    expect(foreign).toMatchObject({ data: 0, error: null });
    expect((await mine(team.owner)).every((row) => row.read_at === null)).toBe(true);
    // Nor can anyone write the rows directly.
    const direct = await team.viewer.client.from('notifications').update({ read_at: new Date().toISOString() }).in('id', ownerIds).select('id');
    expect(direct.data ?? []).toHaveLength(0);

    const own = await team.owner.client.rpc('mark_notifications_read', { p_ids: ownerIds });
    expect(own.data).toBe(ownerIds.length);
    expect((await team.owner.client.rpc('mark_notifications_read', { p_ids: ownerIds })).data).toBe(0);
    const { count } = await team.owner.client.from('notifications').select('id', { count: 'exact', head: true }).is('read_at', null);
    expect(count).toBe(0);
  });

  it('acknowledgements need a notification of that plan recipient', async () => {
    const { error } = await team.owner.client.rpc('record_notification_acknowledgement', {
      p_plan_recipient_id: 'not-mine',
      p_kind: 'acknowledged',
      p_idempotency_key: 'notification:x:acknowledged',
      p_note: null,
    });
    expect(error?.message).toBe('확인할 알림을 찾을 수 없습니다.');
  });

  it('the bell channel carries each user only their own new rows', async () => {
    const [ownerHeard, viewerHeard, strangerHeard] = await Promise.all([bell(team.owner), bell(team.viewer), bell(team.stranger)]);
    expect((await comment(team.editor, `${token('Owner', team.owner.id)} live`)).error).toBeNull();
    await until(() => ownerHeard.length === 1, "the owner's live row");
    expect(ownerHeard[0]).toMatchObject({ kind: 'mention', user_id: team.owner.id, sheet_id: sheet });
    await new Promise((resolve) => setTimeout(resolve, 400));
    expect(viewerHeard).toHaveLength(0);
    expect(strangerHeard).toHaveLength(0);
  });

  it('refuses the bell channel to anonymous callers', async () => {
    const client = createClient(backend.url, backend.publishableKey, { ...clientOptions, realtime: { transport: WebSocket as unknown as Transport } });
    opened.push(client);
    const status = await new Promise<string>((resolve) =>
      client.channel('notifications-bell:abcdefgh').subscribe((s) => (s === 'SUBSCRIBED' || s === 'CHANNEL_ERROR' ? resolve(s) : undefined)),
    );
    expect(status).toBe('CHANNEL_ERROR');
  });
});
