// The session against a stand-in realtime client: what peers send reaches the overlay and the
// audit log, refetches follow signals, and the poll skips when nothing changed.
import type { SupabaseClient } from '@supabase/supabase-js';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Annotation } from '../editor/annotations/annotation';
import type { CollabContext } from './collabContext';
import { CollaborationSession } from './collaborationSession';

type Handler = (message: { payload?: unknown; new?: unknown; eventType?: string }) => void;

class FakeChannel {
  readonly handlers: { type: string; event: string; handler: Handler }[] = [];
  readonly sent: { event: string; payload: Record<string, unknown> }[] = [];
  presence: Record<string, unknown[]> = {};
  status: ((status: string) => void) | null = null;
  constructor(readonly name: string) {}
  on(type: string, filter: { event: string }, handler: Handler) {
    this.handlers.push({ type, event: filter.event, handler });
    return this;
  }
  subscribe(callback: (status: string) => void) {
    this.status = callback;
    callback('SUBSCRIBED');
    return this;
  }
  presenceState() {
    return this.presence;
  }
  track = async () => 'ok';
  untrack = async () => 'ok';
  send = async (message: { event: string; payload: Record<string, unknown> }) => {
    this.sent.push(message);
    return 'ok';
  };
  emit(type: string, event: string, message: Parameters<Handler>[0]) {
    for (const h of this.handlers) if (h.type === type && (h.event === event || h.event === '*')) h.handler(message);
  }
}

function fakeClient() {
  const channels: FakeChannel[] = [];
  const client = {
    auth: {
      getSession: async () => ({ data: { session: { access_token: 'token' } } }),
      onAuthStateChange: () => ({ data: { subscription: { unsubscribe() {} } } }),
    },
    realtime: { setAuth: async () => {} },
    channel: (name: string) => {
      const channel = new FakeChannel(name);
      channels.push(channel);
      return channel;
    },
    removeChannel: async () => 'ok',
  };
  const find = (prefix: string) => channels.find((c) => c.name.startsWith(prefix))!;
  return { client: client as unknown as SupabaseClient, find };
}

const mark = (id: string, author: string, updatedAt = '2026-01-01T00:00:00.000Z'): Annotation => ({
  id,
  type: 'rect',
  source: 'user',
  status: 'active',
  pageIndex: 0,
  geometry: { type: 'rect', points: [{ x: 0, y: 0 }] },
  style: {},
  author,
  visibility: 'published',
  createdAt: updatedAt,
  updatedAt,
});

const context = (overrides: Partial<CollabContext> = {}): CollabContext => ({
  projectId: 'p',
  sheetId: 'sheet-1',
  currentUserId: 'me',
  name: '나',
  role: 'editor',
  color: '#000',
  members: [
    { userId: 'b', name: 'Bora', role: 'editor', color: '#111' },
    { userId: 'v', name: 'Viewer', role: 'viewer', color: '#222' },
    { userId: 'r', name: 'Rina', role: 'reviewer', color: '#333' },
  ],
  ...overrides,
});

async function started(overrides: Partial<CollabContext> = {}) {
  const { client, find } = fakeClient();
  const session = new CollaborationSession(context(overrides), client);
  await session.start();
  return { session, sheet: find('collab:sheet:'), rows: find('collab:markups:') };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('live deltas from peers', () => {
  it('puts the upserts and deletes of members who may edit markups into the overlay and the audit log; ignores own, viewers’ and forged ones', async () => {
    const { session, sheet } = await started();
    const ops = (payload: unknown) => sheet.emit('broadcast', 'markup-ops', { payload });
    ops({ userId: 'b', upserts: [mark('r1', 'b'), mark('r2', 'b')], deletes: [] });
    ops({ userId: 'me', upserts: [mark('mine', 'me')], deletes: [] });
    ops({ userId: 'v', upserts: [mark('from-viewer', 'v')], deletes: [] });
    // A reviewer's drawing is saved by the server, so peers see it live.
    ops({ userId: 'r', upserts: [mark('from-reviewer', 'r')], deletes: [] });
    // Another editor may not replace or delete Bora's markups.
    ops({ userId: 'x', upserts: [mark('r1', 'x')], deletes: ['r2'] });
    ops({ userId: 'b', upserts: [], deletes: ['r2'] });

    const { overlay, auditLog } = session.state();
    expect(overlay.map((a) => [a.id, a.author])).toEqual([
      ['r1', 'b'],
      ['from-reviewer', 'r'],
    ]);
    expect(auditLog.map((e) => [e.userName, e.action, e.targetId ?? null])).toEqual([
      ['나', 'session.join', null],
      ['Bora', 'annotation.add', 'r1'],
      ['Bora', 'annotation.add', 'r2'],
      ['Rina', 'annotation.add', 'from-reviewer'],
      ['Bora', 'annotation.delete', 'r2'],
    ]);
    session.stop();
    expect(session.state().overlay).toEqual([]);
  });
});

describe('presence', () => {
  it('logs joins and leaves of others and derives participants with cursors', async () => {
    const { session, sheet } = await started();
    const sync = (ids: string[]) => {
      sheet.presence = Object.fromEntries(ids.map((id) => [id, [{ userId: id, name: id === 'b' ? 'Bora' : id, role: 'owner', color: '' }]]));
      sheet.emit('presence', 'sync', {});
    };
    sync(['me', 'b']);
    sheet.emit('broadcast', 'cursor', { payload: { userId: 'b', x: 5, y: 6, pageIndex: 1 } });
    vi.advanceTimersByTime(60);
    const bora = session.state().participants.find((p) => p.userId === 'b')!;
    // The member list's role wins over the role a presence claims.
    expect(bora).toMatchObject({ online: true, role: 'editor', cursor: { x: 5, y: 6, pageIndex: 1 } });
    sync(['me']);
    expect(
      session
        .state()
        .auditLog.slice(1)
        .map((e) => [e.userName, e.action]),
    ).toEqual([
      ['Bora', 'session.join'],
      ['Bora', 'session.leave'],
    ]);
    expect(session.state().participants.find((p) => p.userId === 'b')).toMatchObject({ online: false });
    session.stop();
  });
});

describe('refetching the overlay', () => {
  it('seeds without audit, refetches 250 ms after a signal or row change, and keeps the overlay when a load fails', async () => {
    let rows: Annotation[] = [mark('r1', 'b'), mark('own', 'me')];
    let failing = false;
    const loadMarkups = vi.fn(async () => {
      if (failing) throw new Error('offline');
      return rows;
    });
    const { session, sheet, rows: feed } = await started({ loadMarkups, countMarkups: async () => rows.length });
    expect(session.state()).toMatchObject({ overlayReady: true, auditLog: [expect.objectContaining({ action: 'session.join' })] });
    expect(session.state().overlay.map((a) => a.id)).toEqual(['r1']);

    rows = [mark('r1', 'b', '2026-01-02T00:00:00.000Z'), mark('r3', 'b')];
    sheet.emit('broadcast', 'markups', { payload: { userId: 'b' } });
    feed.emit('postgres_changes', '*', { eventType: 'UPDATE', new: { id: 'x' } });
    await vi.advanceTimersByTimeAsync(249);
    expect(loadMarkups).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(loadMarkups).toHaveBeenCalledTimes(2);
    expect(session.state().overlay.map((a) => a.id)).toEqual(['r1', 'r3']);
    expect(
      session
        .state()
        .auditLog.slice(1)
        .map((e) => e.action),
    ).toEqual(['annotation.update', 'annotation.add']);

    // The poll skips while the row count is unchanged and no deltas were seen.
    await vi.advanceTimersByTimeAsync(15_000);
    expect(loadMarkups).toHaveBeenCalledTimes(2);
    // A reconnection of the row feed refetches; a failure keeps what was shown.
    failing = true;
    feed.status!('SUBSCRIBED');
    await vi.advanceTimersByTimeAsync(250);
    expect(loadMarkups).toHaveBeenCalledTimes(3);
    expect(session.state().overlay.map((a) => a.id)).toEqual(['r1', 'r3']);
    session.stop();
  });

  it('polls by the change of the row count, and refetches after live deltas even when it is unchanged', async () => {
    // Deleted and private rows count too: the count never equals what was loaded.
    const loadMarkups = vi.fn(async () => [mark('r1', 'b')]);
    const { session, sheet } = await started({ loadMarkups, countMarkups: async () => 7 });
    const polls = async (n: number) => {
      for (let i = 0; i < n; i += 1) await vi.advanceTimersByTimeAsync(15_000);
    };
    await polls(3);
    expect(loadMarkups).toHaveBeenCalledTimes(2); // the seed, then one poll
    sheet.emit('broadcast', 'markup-ops', { payload: { userId: 'b', upserts: [mark('r1', 'b', '2026-03-01T00:00:00.000Z')], deletes: [] } });
    await polls(2);
    expect(loadMarkups).toHaveBeenCalledTimes(3);
    session.stop();
  });
});

describe('sending', () => {
  it('throttles cursors and sends no empty delta', async () => {
    const { session, sheet } = await started();
    for (let i = 0; i < 5; i += 1) {
      session.broadcastCursor(i, i, 0);
      vi.advanceTimersByTime(10);
    }
    session.broadcastMarkupDelta([], []);
    expect(sheet.sent.map((m) => m.event)).toEqual(['cursor', 'cursor']);
    session.stop();
  });
});
