// Project chat on the server: the default channel, who reads and writes public and private
// channels and direct messages (over REST and realtime), archived channels, unread counts from
// read marks, messages sent with a drawing location in one step, reactions, and the mention and
// direct-message notifications.
import { createClient, type RealtimeChannel, type SupabaseClient } from '@supabase/supabase-js';
import WebSocket from 'ws';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { clientOptions, projectTeam, projectWith, sheetIn, useBackend, type ProjectTeam, type TestUser } from './fixture';

const backend = useBackend();
const opened: SupabaseClient[] = [];
type Transport = NonNullable<NonNullable<Parameters<typeof createClient>[2]>['realtime']>['transport'];

let team: ProjectTeam;
let general: string;
let privateChannel: string;
let sheet: string;

async function channelOf(user: TestUser, fields: Record<string, unknown>): Promise<string> {
  const { data, error } = await user.client
    .from('channels')
    .insert({ project_id: team.project, ...fields })
    .select('id')
    .single();
  if (error) throw new Error(error.message);
  return data.id as string;
}

async function send(user: TestUser, channel: string, body: string, location?: Record<string, unknown>) {
  return user.client.rpc('send_channel_message', {
    p_channel: channel,
    p_body: body,
    ...(location ? { p_location: location } : {}),
  });
}

async function unread(user: TestUser): Promise<Record<string, number>> {
  const { data, error } = await user.client.rpc('channel_unread_counts', {
    p_project: team.project,
  });
  if (error) throw new Error(error.message);
  return Object.fromEntries((data as Array<{ channel_id: string; unread: number }>).map((r) => [r.channel_id, Number(r.unread)]));
}

/** Message inserts of the project the user hears over realtime. */
async function listen(user: TestUser): Promise<Array<Record<string, unknown>>> {
  const client = createClient(backend.url, backend.publishableKey, {
    ...clientOptions,
    accessToken: async () => user.token,
    realtime: { transport: WebSocket as unknown as Transport },
  });
  opened.push(client);
  await client.realtime.setAuth(user.token);
  const heard: Array<Record<string, unknown>> = [];
  const channel: RealtimeChannel = client.channel(`chat:project:${team.project}:${Math.random().toString(36).slice(2, 9)}`).on(
    'postgres_changes',
    {
      event: 'INSERT',
      schema: 'public',
      table: 'messages',
      filter: `project_id=eq.${team.project}`,
    },
    (payload) => heard.push(payload.new),
  );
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
  const found = await team.viewer.client.from('channels').select('id,name,is_default').eq('project_id', team.project);
  expect(found.error).toBeNull();
  expect(found.data).toHaveLength(1);
  general = found.data![0]!.id as string;
  privateChannel = await channelOf(team.editor, {
    name: '  구조 검토  ',
    kind: 'private',
  });
});

afterAll(async () => {
  await Promise.all(opened.map((client) => client.removeAllChannels()));
});

describe('channels', () => {
  it('every project has one default channel; strangers see none of it', async () => {
    const listed = await team.owner.client.from('channels').select('name,is_default,kind').eq('project_id', team.project).eq('is_default', true);
    expect(listed.data).toEqual([{ name: '일반', is_default: true, kind: 'public' }]);
    expect((await team.stranger.client.from('channels').select('id').eq('project_id', team.project)).data).toEqual([]);
    expect((await send(team.stranger, general, 'hi')).error?.code).toBe('42501');
  });

  it('only members with the upload right create and archive channels, never the default one', async () => {
    const byViewer = await team.viewer.client.from('channels').insert({ project_id: team.project, name: '잡담' });
    expect(byViewer.error?.code).toBe('42501');
    const named = await team.editor.client.from('channels').select('name').eq('id', privateChannel).single();
    expect(named.data).toEqual({ name: '구조 검토' });
    const tooLong = await team.editor.client.from('channels').insert({ project_id: team.project, name: '가'.repeat(41) });
    expect(tooLong.error?.message).toBe('채널 이름은 40자까지입니다.');
    const forgedDm = await team.editor.client.from('channels').insert({ project_id: team.project, name: 'x', is_dm: true }).select('is_dm').single();
    expect(forgedDm.data).toEqual({ is_dm: false });

    const archivedDefault = await team.owner.client.from('channels').update({ archived_at: new Date().toISOString() }).eq('id', general).select('id');
    expect(archivedDefault.data ?? []).toEqual([]);
    const renamed = await team.owner.client.from('channels').update({ is_default: true }).eq('id', privateChannel);
    expect(renamed.error?.code).toBe('42501');
  });

  it('a private channel is read and written by its members only, over REST and realtime', async () => {
    const viewerHears = await listen(team.viewer);
    const ownerHears = await listen(team.owner);
    expect((await send(team.editor, privateChannel, '비공개 내용')).error).toBeNull();
    expect((await send(team.editor, general, '공개 내용')).error).toBeNull();
    await until(() => viewerHears.length >= 1 && ownerHears.length >= 1, 'the public message');
    await new Promise((resolve) => setTimeout(resolve, 300));
    expect(viewerHears.map((m) => m.body)).toEqual(['공개 내용']);
    expect(ownerHears.map((m) => m.body)).toEqual(['공개 내용']);

    for (const user of [team.viewer, team.owner, team.stranger]) {
      expect((await user.client.from('messages').select('body').eq('channel_id', privateChannel)).data).toEqual([]);
      expect((await user.client.from('channels').select('id').eq('id', privateChannel)).data).toEqual([]);
      expect((await send(user, privateChannel, 'let me in')).error?.code).toBe('42501');
    }
    const direct = await team.viewer.client.from('messages').insert({
      channel_id: privateChannel,
      project_id: team.project,
      body: 'sneak',
    });
    expect(direct.error?.code).toBe('42501');

    // The editor adds the owner, who then reads it.
    const added = await team.editor.client.from('channel_members').insert({
      channel_id: privateChannel,
      project_id: team.project,
      user_id: team.owner.id,
    });
    expect(added.error).toBeNull();
    expect((await team.owner.client.from('messages').select('body').eq('channel_id', privateChannel)).data).toEqual([{ body: '비공개 내용' }]);
  });

  it('an archived channel takes no new messages', async () => {
    const archived = await channelOf(team.owner, { name: '지난 공정' });
    expect((await team.owner.client.from('channels').update({ archived_at: new Date().toISOString() }).eq('id', archived)).error).toBeNull();
    expect((await send(team.editor, archived, 'late')).error?.message).toBe('보관된 채널에는 메시지를 보낼 수 없습니다.');
    const direct = await team.editor.client.from('messages').insert({ channel_id: archived, project_id: team.project, body: 'late' });
    expect(direct.error?.code).toBe('42501');
  });
});

describe('messages', () => {
  it('a message and its drawing location are written together, or neither', async () => {
    const at = {
      sheet_id: sheet,
      page_index: 1,
      pin_x: 120.5,
      pin_y: 80,
      label: 'A-101',
    };
    const sent = await send(team.editor, general, '', at);
    expect(sent.error).toBeNull();
    const ref = await team.viewer.client.from('message_drawing_refs').select('message_id,sheet_id,chain_id,page_index,pin_x,pin_y').eq('message_id', sent.data);
    expect(ref.data).toEqual([
      {
        message_id: sent.data,
        sheet_id: sheet,
        chain_id: sheet,
        page_index: 1,
        pin_x: 120.5,
        pin_y: 80,
      },
    ]);

    const otherProject = await projectWith(team.owner);
    const foreignSheet = await sheetIn(team.owner, otherProject);
    const before = (await team.owner.client.from('messages').select('id').eq('channel_id', general)).data!.length;
    for (const [location, body] of [
      [{ ...at, sheet_id: foreignSheet }, 'elsewhere'],
      [{ ...at, pin_x: 'left' }, 'bad pin'],
      [undefined, '   '],
    ] as const) {
      expect((await send(team.editor, general, body, location)).error).not.toBeNull();
    }
    expect((await team.owner.client.from('messages').select('id').eq('channel_id', general)).data).toHaveLength(before);
    const refs = await team.owner.client.from('message_drawing_refs').insert({
      message_id: sent.data,
      channel_id: general,
      project_id: team.project,
      pin_x: 0,
      pin_y: 0,
    });
    expect(refs.error?.code).toBe('42501');
  });

  it('authors edit and delete their own messages; the rest of a message is the server’s', async () => {
    const sent = await send(team.editor, general, '원문');
    const edited = await team.editor.client.from('messages').update({ body: ' 고친 글 ' }).eq('id', sent.data).select('body,edited_at').single();
    expect(edited.error).toBeNull();
    expect(edited.data?.body).toBe('고친 글');
    expect(edited.data?.edited_at).toBeTruthy();
    const byOther = await team.owner.client.from('messages').update({ body: 'hijack' }).eq('id', sent.data).select('id');
    expect(byOther.data ?? []).toEqual([]);
    const moved = await team.editor.client.from('messages').update({ channel_id: privateChannel }).eq('id', sent.data);
    expect(moved.error?.code).toBe('42501');
    const deleted = await team.editor.client.from('messages').update({ deleted_at: new Date().toISOString() }).eq('id', sent.data).select('id');
    expect(deleted.data).toHaveLength(1);
    const afterDelete = await team.editor.client.from('messages').update({ body: 'undead' }).eq('id', sent.data);
    expect(afterDelete.error?.message).toBe('삭제된 메시지는 고칠 수 없습니다.');
  });

  it('reactions: one per user and emoji, only the picker’s ten, taken back by their user', async () => {
    const sent = await send(team.owner, general, '확인 부탁');
    const react = (user: TestUser, emoji: string) =>
      user.client.from('message_reactions').insert({
        message_id: sent.data,
        channel_id: general,
        project_id: team.project,
        emoji,
      });
    expect((await react(team.viewer, '👍')).error).toBeNull();
    expect((await react(team.viewer, '👍')).error?.code).toBe('23505');
    expect((await react(team.viewer, '💩')).error).not.toBeNull();
    expect((await react(team.stranger, '👍')).error?.code).toBe('42501');
    await team.owner.client.from('message_reactions').delete().eq('message_id', sent.data).eq('emoji', '👍');
    expect((await team.viewer.client.from('message_reactions').select('emoji').eq('message_id', sent.data)).data).toEqual([{ emoji: '👍' }]);
  });
});

describe('direct messages', () => {
  it('one channel per pair and project, read by the pair only, and the peer is notified', async () => {
    const mine = await team.editor.client.rpc('create_or_get_dm', {
      p_peer: team.viewer.id,
      p_project: team.project,
    });
    const theirs = await team.viewer.client.rpc('create_or_get_dm', {
      p_peer: team.editor.id,
      p_project: team.project,
    });
    expect(mine.error).toBeNull();
    expect(theirs.data).toBe(mine.data);
    expect(
      (
        await team.editor.client.rpc('create_or_get_dm', {
          p_peer: team.stranger.id,
          p_project: team.project,
        })
      ).error?.message,
    ).toBe('상대가 이 프로젝트의 멤버가 아닙니다.');

    // The same pair in another project has its own channel, never listed here.
    const other = await projectWith(team.editor, [[team.viewer, 'viewer']]);
    const elsewhere = await team.editor.client.rpc('create_or_get_dm', {
      p_peer: team.viewer.id,
      p_project: other,
    });
    expect(elsewhere.data).not.toBe(mine.data);
    const listed = await team.viewer.client.from('channels').select('id').eq('project_id', team.project).eq('is_dm', true);
    expect(listed.data).toEqual([{ id: mine.data }]);

    expect((await send(team.editor, mine.data as string, '잠깐 통화 가능?')).error).toBeNull();
    expect((await team.owner.client.from('messages').select('id').eq('channel_id', mine.data)).data).toEqual([]);
    const notified = await team.viewer.client.from('notifications').select('kind,channel_id,actor_id').eq('kind', 'dm');
    expect(notified.data).toEqual([{ kind: 'dm', channel_id: mine.data, actor_id: team.editor.id }]);
  });

  it('a mention notifies the member named, with the channel and message', async () => {
    const sent = await send(team.editor, general, `@[Owner](${team.owner.id}) 도면 확인 바랍니다`);
    const notified = await team.owner.client.from('notifications').select('kind,channel_id,message_id').eq('kind', 'mention');
    expect(notified.data).toContainEqual({
      kind: 'mention',
      channel_id: general,
      message_id: sent.data,
    });
    expect((await send(team.editor, general, `@[Stranger](${team.stranger.id})`)).error).not.toBeNull();
  });
});

describe('unread counts', () => {
  it('counts others’ messages after each channel’s read mark', async () => {
    const project = await projectWith(team.owner, [[team.editor, 'editor']]);
    const channels = await team.owner.client.from('channels').select('id').eq('project_id', project);
    const quiet = channels.data![0]!.id as string;
    const busy = (await team.owner.client.from('channels').insert({ project_id: project, name: 'busy' }).select('id').single()).data!.id as string;
    const counts = async () => {
      const { data } = await team.editor.client.rpc('channel_unread_counts', {
        p_project: project,
      });
      return Object.fromEntries((data as Array<{ channel_id: string; unread: number }>).map((r) => [r.channel_id, Number(r.unread)]));
    };
    // Messages long before a read mark, in a channel the user never opened, still count.
    expect((await send(team.owner, quiet, 'first')).error).toBeNull();
    for (let i = 0; i < 3; i++) await send(team.owner, busy, `busy ${i}`);
    await send(team.editor, busy, 'my own');
    expect(await counts()).toEqual({ [quiet]: 1, [busy]: 3 });
    expect((await team.editor.client.rpc('mark_channel_read', { p_channel: busy })).error).toBeNull();
    expect(await counts()).toEqual({ [quiet]: 1 });
    await new Promise((resolve) => setTimeout(resolve, 5));
    await send(team.owner, busy, 'after');
    expect(await counts()).toEqual({ [quiet]: 1, [busy]: 1 });
    expect(await unread(team.stranger)).toEqual({});
  });
});
