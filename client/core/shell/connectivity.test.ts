import { afterEach, describe, expect, it, vi } from 'vitest';
import { ConnectivityMonitor, healthProbeUrl, type ConnectivityEvents } from './connectivity';

class FakeEvents implements ConnectivityEvents {
  readonly listeners = new Map<string, Set<() => void>>();
  addEventListener(type: string, listener: () => void) {
    if (!this.listeners.has(type)) this.listeners.set(type, new Set());
    this.listeners.get(type)!.add(listener);
  }
  removeEventListener(type: string, listener: () => void) {
    this.listeners.get(type)?.delete(listener);
  }
  fire(type: 'online' | 'offline') {
    for (const listener of [...(this.listeners.get(type) ?? [])]) listener();
  }
  count() {
    return [...this.listeners.values()].reduce((n, set) => n + set.size, 0);
  }
}

/** A fetch whose answers the test releases one by one; aborting rejects like the platform's. */
function controlledFetch() {
  const pending: { resolve: (ok: boolean) => void; url: string; headers: unknown }[] = [];
  const fetchFn = ((url: string, init: RequestInit) =>
    new Promise<Response>((resolve, reject) => {
      init.signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')));
      pending.push({
        url,
        headers: init.headers,
        resolve: (ok) => (ok ? resolve(new Response('', { status: 500 })) : reject(new TypeError('Failed to fetch'))),
      });
    })) as unknown as typeof fetch;
  return { fetchFn, pending };
}

function monitor(online: boolean, fetchFn?: typeof fetch) {
  const events = new FakeEvents();
  const m = new ConnectivityMonitor({
    probeUrl: fetchFn ? 'http://server/auth/v1/health' : undefined,
    probeHeaders: { apikey: 'key' },
    fetch: fetchFn,
    getOnline: () => online,
    events,
    probeIntervalMs: 0,
  });
  return { m, events };
}

afterEach(() => vi.useRealTimers());

describe('connectivity monitor', () => {
  it('starts from the platform flag and follows its events at once', () => {
    const { m, events } = monitor(true);
    const seen: boolean[] = [];
    const unsubscribe = m.subscribe(() => seen.push(m.getSnapshot().online));
    expect(m.getSnapshot()).toMatchObject({ online: true, source: 'init' });
    events.fire('offline');
    events.fire('offline');
    events.fire('online');
    expect(seen).toEqual([false, true]);
    expect(m.getSnapshot().source).toBe('navigator');
    unsubscribe();
    unsubscribe();
    expect(events.count()).toBe(0);
    expect(m.subscriberCount).toBe(0);
  });

  it('counts any HTTP answer as online and a network failure as offline', async () => {
    const { fetchFn, pending } = controlledFetch();
    const { m } = monitor(false, fetchFn);
    const first = m.checkNow();
    // A second check while one runs joins it.
    expect(m.checkNow()).toBe(first);
    expect(pending).toHaveLength(1);
    expect(pending[0]).toMatchObject({ url: 'http://server/auth/v1/health', headers: { apikey: 'key' } });
    pending[0]!.resolve(true);
    expect(await first).toMatchObject({ online: true, source: 'probe' });
    const second = m.checkNow();
    pending[1]!.resolve(false);
    expect((await second).online).toBe(false);
  });

  it('an "online" event flips at once, and a failing probe flips it back', async () => {
    const { fetchFn, pending } = controlledFetch();
    const { m, events } = monitor(false, fetchFn);
    m.subscribe(() => undefined);
    events.fire('online');
    expect(m.getSnapshot().online).toBe(true);
    expect(pending).toHaveLength(1);
    pending[0]!.resolve(false);
    await vi.waitFor(() => expect(m.getSnapshot()).toMatchObject({ online: false, source: 'probe' }));
  });

  it('an "offline" event wins over a probe that answers later', async () => {
    const { fetchFn, pending } = controlledFetch();
    const { m, events } = monitor(true, fetchFn);
    m.subscribe(() => undefined);
    const probe = m.checkNow();
    events.fire('offline');
    pending[0]!.resolve(true);
    await probe;
    expect(m.getSnapshot()).toMatchObject({ online: false, source: 'navigator' });
  });

  it('a probe that hangs times out as offline', async () => {
    vi.useFakeTimers();
    const { fetchFn } = controlledFetch();
    const { m } = monitor(true, fetchFn);
    const probe = m.checkNow();
    await vi.advanceTimersByTimeAsync(4_000);
    expect((await probe).online).toBe(false);
  });

  it('probes on its interval only while someone listens', () => {
    vi.useFakeTimers();
    const { fetchFn, pending } = controlledFetch();
    const m = new ConnectivityMonitor({ probeUrl: 'http://s/auth/v1/health', fetch: fetchFn, probeIntervalMs: 30_000 });
    vi.advanceTimersByTime(60_000);
    expect(pending).toHaveLength(0);
    const unsubscribe = m.subscribe(() => undefined);
    vi.advanceTimersByTime(30_000);
    expect(pending).toHaveLength(1);
    unsubscribe();
    pending[0]!.resolve(true);
    vi.advanceTimersByTime(90_000);
    expect(pending).toHaveLength(1);
  });

  it('names the health path of a backend address', () => {
    expect(healthProbeUrl('https://a.example//')).toBe('https://a.example/auth/v1/health');
  });
});
