// Realtime channels through supabase-js over real WebSockets: broadcast, presence, row changes
// and who may join.
import { createClient, type RealtimeChannel, type SupabaseClient } from '@supabase/supabase-js';
import WebSocket from 'ws';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { clientOptions, drawable, projectWith, sheetIn, useBackend, type TestUser } from './fixture';

const backend = useBackend();
const opened: SupabaseClient[] = [];

type Transport = NonNullable<NonNullable<Parameters<typeof createClient>[2]>['realtime']>['transport'];

async function live(user: TestUser, vsn: '1.0.0' | '2.0.0' = '2.0.0'): Promise<SupabaseClient> {
  const client = createClient(backend.url, backend.publishableKey, {
    ...clientOptions,
    accessToken: async () => user.token,
    realtime: { transport: WebSocket as unknown as Transport, vsn },
  });
  opened.push(client);
  // As the app does: the token goes to the realtime service before any join.
  await client.realtime.setAuth(user.token);
  return client;
}

interface Joined {
  status: string;
  error?: Error;
}
function subscribe(channel: RealtimeChannel): Promise<Joined> {
  return new Promise((resolve) => channel.subscribe((status, error) => resolve({ status, error })));
}

async function until(check: () => boolean, what: string, ms = 5000): Promise<void> {
  const deadline = Date.now() + ms;
  while (!check()) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}
const settle = () => new Promise((resolve) => setTimeout(resolve, 300));

let owner: TestUser;
let editor: TestUser;
let viewer: TestUser;
let outsider: TestUser;
let project: string;
let sheet: string;
let otherSheet: string;

beforeAll(async () => {
  [owner, editor, viewer, outsider] = await Promise.all([backend.user('Owner'), backend.user('Editor'), backend.user('Viewer'), backend.user('Outsider')]);
  project = await projectWith(owner, [
    [editor, 'editor'],
    [viewer, 'viewer'],
  ]);
  [sheet, otherSheet] = await Promise.all([sheetIn(owner, project), sheetIn(owner, project)]);
});

afterAll(async () => {
  await Promise.all(opened.map((client) => client.removeAllChannels()));
});

function sheetChannel(client: SupabaseClient, user: TestUser, self = false): RealtimeChannel {
  return client.channel(`collab:sheet:${sheet}`, {
    config: { private: true, broadcast: { self }, presence: { key: user.id } },
  });
}

describe('joining', () => {
  it('admits members and refuses outsiders and unknown topics', async () => {
    const member = await subscribe(sheetChannel(await live(viewer), viewer));
    expect(member.status).toBe('SUBSCRIBED');

    const refused = await subscribe(sheetChannel(await live(outsider), outsider));
    expect(refused.status).toBe('CHANNEL_ERROR');
    expect(refused.error?.message).toMatch(/Unauthorized/);

    const counts = await subscribe((await live(outsider)).channel(`collab:sheet-counts:${project}`, { config: { private: true } }));
    expect(counts.status).toBe('CHANNEL_ERROR');

    const unknown = await subscribe((await live(owner)).channel('lobby', { config: { private: true } }));
    expect(unknown.status).toBe('CHANNEL_ERROR');
  });
});

describe('access tokens', () => {
  it('ends the subscriptions when a refreshed token is not valid', async () => {
    const client = await live(editor);
    const statuses: string[] = [];
    const channel = sheetChannel(client, editor);
    await new Promise<void>((resolve) =>
      channel.subscribe((status) => {
        statuses.push(status);
        if (status === 'SUBSCRIBED') resolve();
      }),
    );
    const [header, body] = editor.token.split('.');
    await client.realtime.setAuth(`${header}.${body}.forged`);
    await until(() => statuses.includes('CLOSED'), 'the channel to close');
  });
});

describe('membership', () => {
  it("closes a removed member's channels at once: nothing more reaches them, nothing they send goes out", async () => {
    const member = await backend.user('Leaving');
    const site = await projectWith(owner, [[member, 'editor']]);
    const drawing = await sheetIn(owner, site);
    const topic = `collab:sheet:${drawing}`;
    const heard: unknown[] = [];
    const ownerChannel = (await live(owner))
      .channel(topic, { config: { private: true, broadcast: { self: false } } })
      .on('broadcast', { event: 'note' }, (message) => heard.push(message.payload));
    expect((await subscribe(ownerChannel)).status).toBe('SUBSCRIBED');
    const statuses: string[] = [];
    const memberChannel = (await live(member)).channel(topic, { config: { private: true } });
    await new Promise<void>((resolve) =>
      memberChannel.subscribe((status) => {
        statuses.push(status);
        if (status === 'SUBSCRIBED') resolve();
      }),
    );

    const removed = await owner.client.from('project_members').delete().eq('project_id', site).eq('user_id', member.id);
    expect(removed.error).toBeNull();
    await until(() => statuses.includes('CLOSED'), "the removed member's channel to close");
    await memberChannel.send({ type: 'broadcast', event: 'note', payload: { text: 'still here?' } });
    await settle();
    expect(heard).toEqual([]);
  });
});

describe('broadcast', () => {
  it('reaches the other members, not the sender, in both framings; self and ack on request', async () => {
    const a = sheetChannel(await live(owner), owner);
    const b = sheetChannel(await live(editor, '1.0.0'), editor);
    const echo = sheetChannel(await live(viewer), viewer, true);
    const got = { a: [] as unknown[], b: [] as unknown[], echo: [] as unknown[] };
    a.on('broadcast', { event: 'markup-ops' }, ({ payload }) => got.a.push(payload));
    b.on('broadcast', { event: 'markup-ops' }, ({ payload }) => got.b.push(payload));
    echo.on('broadcast', { event: 'markup-ops' }, ({ payload }) => got.echo.push(payload));
    for (const channel of [a, b, echo]) expect((await subscribe(channel)).status).toBe('SUBSCRIBED');

    expect(await a.send({ type: 'broadcast', event: 'markup-ops', payload: { op: 'add', n: 1 } })).toBe('ok');
    await until(() => got.b.length === 1 && got.echo.length === 1, 'the broadcast');
    expect(got.b[0]).toEqual({ op: 'add', n: 1, userId: owner.id });

    // From the 1.0.0 socket, and to itself when it asked for self.
    expect(await b.send({ type: 'broadcast', event: 'markup-ops', payload: { op: 'move' } })).toBe('ok');
    // Two sockets have no common order: the second send waits for the first to arrive.
    await until(() => got.a.length === 1 && got.echo.length === 2, 'the move');
    expect(await echo.send({ type: 'broadcast', event: 'markup-ops', payload: { op: 'mine' } })).toBe('ok');
    await until(() => got.a.length === 2 && got.echo.length === 3, 'the replies');
    await settle();
    const add = { op: 'add', n: 1, userId: owner.id };
    const move = { op: 'move', userId: editor.id };
    const mine = { op: 'mine', userId: viewer.id };
    expect(got.a).toEqual([move, mine]);
    expect(got.b).toEqual([add, mine]);
    expect(got.echo).toEqual([add, move, mine]);
  });

  it('on a sheet channel, names the real sender in broadcasts and presence whatever the client claims', async () => {
    const listener = sheetChannel(await live(owner), owner);
    const got: unknown[] = [];
    listener.on('broadcast', { event: 'cursor' }, ({ payload }) => got.push(payload));
    expect((await subscribe(listener)).status).toBe('SUBSCRIBED');

    const forger = (await live(editor)).channel(`collab:sheet:${sheet}`, {
      config: { private: true, presence: { key: owner.id } },
    });
    expect((await subscribe(forger)).status).toBe('SUBSCRIBED');
    expect(await forger.send({ type: 'broadcast', event: 'cursor', payload: { userId: owner.id, x: 1, y: 2 } })).toBe('ok');
    // A payload that cannot carry the sender is not passed on.
    await forger.send({ type: 'broadcast', event: 'cursor', payload: 'not an object' });
    await forger.track({ userId: owner.id, name: 'Owner' });
    await until(() => got.length === 1 && Object.keys(listener.presenceState()).includes(editor.id), 'the forged messages');
    expect(got[0]).toEqual({ userId: editor.id, x: 1, y: 2 });
    expect(listener.presenceState()[editor.id]![0]).toMatchObject({ userId: editor.id, name: 'Owner' });
    await settle();
    expect(got).toHaveLength(1);
    expect(Object.keys(listener.presenceState())).not.toContain(owner.id);
    await forger.unsubscribe();
  });
});

describe('presence', () => {
  it('syncs the full state on join and diffs on track, leave and disconnect', async () => {
    const watcher = sheetChannel(await live(owner), owner);
    expect((await subscribe(watcher)).status).toBe('SUBSCRIBED');
    await watcher.track({ name: 'Owner' });
    const keys = () => Object.keys(watcher.presenceState()).sort();

    const editorClient = await live(editor, '1.0.0');
    const joining = sheetChannel(editorClient, editor);
    expect((await subscribe(joining)).status).toBe('SUBSCRIBED');
    await until(() => Object.keys(joining.presenceState()).includes(owner.id), 'the full state on join');
    expect(joining.presenceState()[owner.id]![0]).toMatchObject({ name: 'Owner' });
    await joining.track({ name: 'Editor' });
    await until(() => keys().length === 2, 'the editor in the watcher state');
    expect(keys()).toEqual([owner.id, editor.id].sort());

    await editorClient.removeChannel(joining);
    await until(() => keys().length === 1, 'the leave');

    const viewerClient = await live(viewer);
    const dropping = sheetChannel(viewerClient, viewer);
    expect((await subscribe(dropping)).status).toBe('SUBSCRIBED');
    await dropping.track({ name: 'Viewer' });
    await until(() => keys().includes(viewer.id), 'the viewer');
    viewerClient.realtime.disconnect();
    await until(() => !keys().includes(viewer.id), 'the disconnect');
  });
});

describe('row changes', () => {
  interface Change {
    eventType: string;
    new: Record<string, unknown>;
  }
  function watch(client: SupabaseClient, sheetId: string, sink: Change[]): RealtimeChannel {
    return client
      .channel(`collab:markups:${sheetId}`, { config: { private: true } })
      .on('postgres_changes', { event: '*', schema: 'public', table: 'markups', filter: `sheet_id=eq.${sheetId}` }, (change) =>
        sink.push(change as unknown as Change),
      );
  }

  it('delivers inserts and soft deletes to matching filters the row is visible to', async () => {
    const matching: Change[] = [];
    const otherFilter: Change[] = [];
    const viewerSees: Change[] = [];
    for (const channel of [
      watch(await live(owner), sheet, matching),
      watch(await live(owner, '1.0.0'), otherSheet, otherFilter),
      watch(await live(viewer), sheet, viewerSees),
    ]) {
      expect((await subscribe(channel)).status).toBe('SUBSCRIBED');
    }

    // A draft of the editor: the owner may read it, a viewer may not.
    const { data, error } = await editor.client
      .from('markups')
      .insert({ sheet_id: sheet, project_id: project, ann_id: 'rt-1', kind: 'rect', payload: drawable('rt-1'), page_index: 0 })
      .select('id')
      .single();
    expect(error).toBeNull();
    await until(() => matching.length === 1, 'the insert');
    expect(matching[0]).toMatchObject({ eventType: 'INSERT', new: { id: data!.id, ann_id: 'rt-1', sheet_id: sheet } });

    const removed = await editor.client.rpc('soft_delete_markups', { p_ids: [data!.id] });
    expect(removed.error).toBeNull();
    await until(() => matching.length === 2, 'the soft delete');
    expect(matching[1]!.eventType).toBe('UPDATE');
    expect(matching[1]!.new.deleted_at).toBeTruthy();

    await settle();
    expect(otherFilter).toEqual([]);
    expect(viewerSees).toEqual([]);
  });

  it("follows a sheet's approval line for its readers: the line set up and each signature", async () => {
    const heard: Change[] = [];
    const feed = (await live(viewer))
      .channel(`approval:lines:${sheet}:v1a2b3c`)
      .on('postgres_changes', { event: '*', schema: 'public', table: 'approval_lines', filter: `sheet_id=eq.${sheet}` }, (change) =>
        heard.push(change as unknown as Change),
      );
    expect((await subscribe(feed)).status).toBe('SUBSCRIBED');
    const outside = await subscribe((await live(outsider)).channel(`approval:lines:${sheet}:o1a2b3c`));
    expect(outside.error?.message).toMatch(/Unauthorized/);

    const made = await owner.client.rpc('create_approval_line', {
      p_sheet: sheet,
      p_title: '도면 승인',
      p_steps: [
        { role: '작성', assignee: owner.id },
        { role: '검토', assignee: editor.id },
      ],
    });
    expect(made.error).toBeNull();
    await until(() => heard.length === 1, 'the new line');
    expect((await owner.client.rpc('sign_approval_step', { p_line: made.data.id, p_step: 0, p_approve: true })).error).toBeNull();
    await until(() => heard.length === 2, 'the signature');
    expect(heard.map((c) => [c.eventType, c.new.current_step])).toEqual([
      ['INSERT', 0],
      ['UPDATE', 1],
    ]);
  });

  it('tells the sheet-count subscribers of a project the new markup count after markup writes', async () => {
    const counts: Change[] = [];
    const channel = (await live(viewer))
      .channel(`collab:sheet-counts:${project}`, { config: { private: true } })
      .on('postgres_changes', { event: 'UPDATE', schema: 'public', table: 'sheets', filter: `project_id=eq.${project}` }, (change) =>
        counts.push(change as unknown as Change),
      );
    expect((await subscribe(channel)).status).toBe('SUBSCRIBED');
    const countOf = () => counts.filter((c) => c.new.id === otherSheet).map((c) => c.new.markup_count);

    const { data, error } = await editor.client
      .from('markups')
      .insert({ sheet_id: otherSheet, project_id: project, ann_id: 'count-1', kind: 'rect', payload: drawable('count-1'), page_index: 0 })
      .select('id')
      .single();
    expect(error).toBeNull();
    await until(() => countOf().length === 1, 'the count after the insert');
    expect(countOf()).toEqual([1]);
    expect((await editor.client.rpc('soft_delete_markups', { p_ids: [data!.id] })).error).toBeNull();
    await until(() => countOf().length === 2, 'the count after the delete');
    expect(countOf()).toEqual([1, 0]);
  });

  it('tells of a removed row only those who could read it, matching filters on its last values', async () => {
    interface Removal {
      eventType: string;
      old: Record<string, unknown>;
    }
    const doomed = await sheetIn(owner, project, { name: 'Doomed' });
    const own = await projectWith(outsider);
    const ownSheet = await sheetIn(outsider, own);
    const removals = (client: SupabaseClient, topic: string, filter: string | undefined, sink: Removal[]) =>
      client
        .channel(topic, { config: { private: true } })
        .on('postgres_changes', { event: 'DELETE', schema: 'public', table: 'sheets', ...(filter ? { filter } : {}) }, (change) =>
          sink.push(change as unknown as Removal),
        );
    const member: Removal[] = [];
    const elsewhere: Removal[] = [];
    const stranger: Removal[] = [];
    for (const channel of [
      removals(await live(viewer), `collab:sheet-counts:${project}`, `project_id=eq.${project}`, member),
      removals(await live(viewer), `collab:sheet-counts:${project}`, `project_id=eq.${own}`, elsewhere),
      // A member of another project asking for every table's removals, unfiltered.
      removals(await live(outsider), `collab:sheet:${ownSheet}`, undefined, stranger),
    ]) {
      expect((await subscribe(channel)).status).toBe('SUBSCRIBED');
    }
    expect((await owner.client.from('sheets').delete().eq('id', doomed)).error).toBeNull();
    await until(() => member.length === 1, 'the removal');
    expect(member[0]).toMatchObject({ eventType: 'DELETE', old: { id: doomed } });
    await settle();
    expect(elsewhere).toEqual([]);
    expect(stranger).toEqual([]);
  });

  it('refuses subscriptions to unknown tables or filters', async () => {
    const channel = (await live(owner))
      .channel(`collab:markups:${sheet}`, { config: { private: true } })
      .on('postgres_changes', { event: '*', schema: 'public', table: 'markups', filter: 'secret=eq.1' }, () => {});
    const joined = await subscribe(channel);
    expect(joined.status).toBe('CHANNEL_ERROR');
  });
});
