// Two (and briefly three) veridraft-server instances on one PostgreSQL database: clients on
// different instances share broadcasts, presence and row changes.
import { createClient, type RealtimeChannel, type SupabaseClient } from '@supabase/supabase-js';
import { spawnSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import WebSocket from 'ws';
import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest';
import { startServer, type RunningServer } from '../../../client/test/harness/server';
import { clientOptions, drawable, projectWith, sheetIn, useBackend, type TestUser } from './fixture';

type Transport = NonNullable<NonNullable<Parameters<typeof createClient>[2]>['realtime']>['transport'];

const onPostgres = process.env.VERIDRAFT_TEST_DATABASE === 'postgres';

// Instances of one deployment share their keys (tokens signed by one are valid on the other).
const keys = {
  VERIDRAFT_JWT_SECRET: randomBytes(32).toString('base64url'),
  VERIDRAFT_PUBLISHABLE_KEY: `sb_publishable_${randomBytes(16).toString('hex')}`,
  VERIDRAFT_SECRET_KEY: `sb_secret_${randomBytes(16).toString('hex')}`,
};

async function until(check: () => boolean, what: string, ms = 8000): Promise<void> {
  const deadline = Date.now() + ms;
  while (!check()) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}
const settle = () => new Promise((resolve) => setTimeout(resolve, 400));

function subscribe(channel: RealtimeChannel): Promise<string> {
  return new Promise((resolve) => channel.subscribe((status) => resolve(status)));
}

describe.skipIf(!onPostgres)('several instances on one PostgreSQL (SQLite serves a single instance)', () => {
  const a = useBackend({ env: keys });
  let b: RunningServer;
  const extra: RunningServer[] = [];
  const opened: SupabaseClient[] = [];

  const startInstance = () =>
    startServer({ args: ['--database', inject('postgresUrl')], env: keys }).then((server) => {
      extra.push(server);
      return server;
    });

  async function live(url: string, user: TestUser): Promise<SupabaseClient> {
    const client = createClient(url, keys.VERIDRAFT_PUBLISHABLE_KEY, {
      ...clientOptions,
      accessToken: async () => user.token,
      realtime: { transport: WebSocket as unknown as Transport },
    });
    opened.push(client);
    await client.realtime.setAuth(user.token);
    return client;
  }

  let owner: TestUser;
  let editor: TestUser;
  let viewer: TestUser;
  let project: string;
  let sheet: string;
  let otherSheet: string;

  beforeAll(async () => {
    b = await startInstance();
    [owner, editor, viewer] = await Promise.all([a.user('Owner'), a.user('Editor'), a.user('Viewer')]);
    project = await projectWith(owner, [
      [editor, 'editor'],
      [viewer, 'viewer'],
    ]);
    [sheet, otherSheet] = await Promise.all([sheetIn(owner, project), sheetIn(owner, project)]);
    // Each instance greets the others when its LISTEN connection is up.
    await until(() => /listening for other instances/.test(b.output()), 'the second instance to listen', 15000);
  });

  afterAll(async () => {
    await Promise.all(opened.map((client) => client.removeAllChannels()));
    await Promise.all(extra.map((server) => server.stop()));
  });

  const sheetChannel = (client: SupabaseClient, user: TestUser) =>
    client.channel(`collab:sheet:${sheet}`, { config: { private: true, presence: { key: user.id } } });

  it('carries broadcasts both ways, without echo, long ones whole', async () => {
    const onA = sheetChannel(await live(a.url, owner), owner);
    const onB = sheetChannel(await live(b.url, editor), editor);
    const got = { a: [] as unknown[], b: [] as unknown[] };
    onA.on('broadcast', { event: 'markup-ops' }, ({ payload }) => got.a.push(payload));
    onB.on('broadcast', { event: 'markup-ops' }, ({ payload }) => got.b.push(payload));
    for (const channel of [onA, onB]) expect(await subscribe(channel)).toBe('SUBSCRIBED');

    expect(await onA.send({ type: 'broadcast', event: 'markup-ops', payload: { op: 'add', n: 1 } })).toBe('ok');
    await until(() => got.b.length === 1, 'A → B');
    expect(got.b[0]).toEqual({ op: 'add', n: 1, userId: owner.id });

    // Past the database's 8000-byte notification limit, in several pieces, with Korean text.
    const long = { op: 'note', text: '도면 검토 의견 '.repeat(2000) };
    const second = { op: 'move', n: 2 };
    expect(await onB.send({ type: 'broadcast', event: 'markup-ops', payload: long })).toBe('ok');
    expect(await onB.send({ type: 'broadcast', event: 'markup-ops', payload: second })).toBe('ok');
    await until(() => got.a.length === 2, 'B → A');
    expect(got.a).toEqual([long, second].map((sent) => ({ ...sent, userId: editor.id })));
    await settle();
    expect(got.b).toHaveLength(1);
  });

  it('shows presence joins and leaves across instances, and drops the presences of a stopped instance', async () => {
    const watcher = sheetChannel(await live(a.url, owner), owner);
    expect(await subscribe(watcher)).toBe('SUBSCRIBED');
    await watcher.track({ name: 'Owner' });
    const keysOnA = () => Object.keys(watcher.presenceState()).sort();

    // The full state on join holds the other instance's presences.
    const joining = sheetChannel(await live(b.url, editor), editor);
    expect(await subscribe(joining)).toBe('SUBSCRIBED');
    await until(() => Object.keys(joining.presenceState()).includes(owner.id), 'A’s presence in B’s state');
    expect(joining.presenceState()[owner.id]![0]).toMatchObject({ name: 'Owner' });

    await joining.track({ name: 'Editor' });
    await until(() => keysOnA().includes(editor.id), 'B’s join on A');
    expect(watcher.presenceState()[editor.id]![0]).toMatchObject({ name: 'Editor' });
    await joining.untrack();
    await until(() => !keysOnA().includes(editor.id), 'B’s untrack on A');

    // A socket on a third instance that stops: its presence leaves with it.
    const c = await startInstance();
    await until(() => /listening for other instances/.test(c.output()), 'the third instance to listen', 15000);
    const viewerClient = await live(c.url, viewer);
    const leaving = sheetChannel(viewerClient, viewer);
    expect(await subscribe(leaving)).toBe('SUBSCRIBED');
    await leaving.track({ name: 'Viewer' });
    await until(() => keysOnA().includes(viewer.id), 'C’s join on A');
    await until(() => Object.keys(joining.presenceState()).includes(viewer.id), 'C’s join on B');
    viewerClient.realtime.disconnect();
    await until(() => !keysOnA().includes(viewer.id), 'C’s disconnect on A');

    const again = sheetChannel(await live(c.url, viewer), viewer);
    expect(await subscribe(again)).toBe('SUBSCRIBED');
    await again.track({ name: 'Viewer again' });
    await until(() => keysOnA().includes(viewer.id), 'C’s second join on A');
    await c.stop();
    await until(() => !keysOnA().includes(viewer.id), 'the stopped instance’s presence to go');
    await until(() => !Object.keys(joining.presenceState()).includes(viewer.id), 'the same on B');
    expect(keysOnA()).toEqual([owner.id]);
  });

  it('delivers row changes written through the other instance by the receiver’s own access rules', async () => {
    interface Change {
      eventType: string;
      new: Record<string, unknown>;
    }
    const watch = (client: SupabaseClient, sheetId: string, sink: Change[]) =>
      client
        .channel(`collab:markups:${sheetId}`, { config: { private: true } })
        .on('postgres_changes', { event: '*', schema: 'public', table: 'markups', filter: `sheet_id=eq.${sheetId}` }, (change) =>
          sink.push(change as unknown as Change),
        );
    const matching: Change[] = [];
    const otherFilter: Change[] = [];
    const viewerSees: Change[] = [];
    for (const channel of [
      watch(await live(a.url, owner), sheet, matching),
      watch(await live(a.url, owner), otherSheet, otherFilter),
      watch(await live(a.url, viewer), sheet, viewerSees),
    ]) {
      expect(await subscribe(channel)).toBe('SUBSCRIBED');
    }

    // The editor writes through B; a draft is the owner's to see, not the viewer's.
    const editorOnB = createClient(b.url, keys.VERIDRAFT_PUBLISHABLE_KEY, {
      ...clientOptions,
      global: { headers: { Authorization: `Bearer ${editor.token}` } },
    });
    const { data, error } = await editorOnB
      .from('markups')
      .insert({ sheet_id: sheet, project_id: project, ann_id: 'peer-1', kind: 'rect', payload: drawable('peer-1'), page_index: 0 })
      .select('id')
      .single();
    expect(error).toBeNull();
    await until(() => matching.length === 1, 'the insert on A');
    expect(matching[0]).toMatchObject({ eventType: 'INSERT', new: { id: data!.id, ann_id: 'peer-1', sheet_id: sheet } });

    const removed = await editorOnB.rpc('soft_delete_markups', { p_ids: [data!.id] });
    expect(removed.error).toBeNull();
    await until(() => matching.length === 2, 'the soft delete on A');
    expect(matching[1]!.eventType).toBe('UPDATE');
    expect(matching[1]!.new.deleted_at).toBeTruthy();

    await settle();
    expect(otherFilter).toEqual([]);
    expect(viewerSees).toEqual([]);
  });

  it('keeps sharing after its LISTEN connection is cut', async () => {
    const onA = sheetChannel(await live(a.url, owner), owner);
    const onB = sheetChannel(await live(b.url, editor), editor);
    const got: unknown[] = [];
    onA.on('broadcast', { event: 'after-cut' }, ({ payload }) => got.push(payload));
    for (const channel of [onA, onB]) expect(await subscribe(channel)).toBe('SUBSCRIBED');

    const before = (a.server.output().match(/listening for other instances/g) ?? []).length;
    const cut = spawnSync(
      'psql',
      [inject('postgresUrl'), '-qAtc', "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE application_name = 'veridraft-realtime'"],
      { encoding: 'utf8' },
    );
    expect(cut.status, cut.stderr).toBe(0);
    await until(() => (a.server.output().match(/listening for other instances/g) ?? []).length > before, 'A to listen again');
    await until(() => /LISTEN connection lost/.test(a.server.output()), 'the drop to be logged');

    expect(await onB.send({ type: 'broadcast', event: 'after-cut', payload: { n: 1 } })).toBe('ok');
    await until(() => got.length === 1, 'a broadcast after the reconnect');
  });
});
