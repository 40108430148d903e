// Thumbnail caching: the counting gate, the memory LRU, request sharing and the offline table's limit.
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { OfflineKv as KeyValueTable } from '../../core/offline/offlineStore';
import { countingGate } from './countingGate';
import { LruMap } from './lruMap';
import { STORED_THUMBNAILS, THUMB_PREFIX, ThumbnailCache } from './thumbnailCache';
import { ThumbnailWorkerClient, WORKER_IDLE_MS, WORKER_TERMINATED, type WorkerLike } from './thumbnailWorkerClient';

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: Error) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

/** An in-memory key-value table listing keys in ascending order, like IndexedDB. */
function memoryKv(initial: Record<string, unknown> = {}): KeyValueTable & { data: Map<string, unknown> } {
  const data = new Map(Object.entries(initial));
  return {
    data,
    get: async <T>(key: string) => data.get(key) as T | undefined,
    set: async (key, value) => void data.set(key, value),
    delete: async (key) => void data.delete(key),
    keys: async (prefix) => [...data.keys()].filter((k) => k.startsWith(prefix)).sort(),
  };
}

describe('countingGate', () => {
  it('runs at most three at once and lets the waiting ones in first come, first served', async () => {
    const gate = countingGate(3);
    const jobs = Array.from({ length: 5 }, () => deferred<void>());
    const started: number[] = [];
    const runs = jobs.map((job, i) =>
      gate.run(async () => {
        started.push(i);
        await job.promise;
      }),
    );
    await flush();
    expect(started).toEqual([0, 1, 2]);
    expect(gate.waiting).toBe(2);
    jobs[1]!.resolve();
    await flush();
    expect(started).toEqual([0, 1, 2, 3]);
    // A failing task frees its place too.
    jobs[0]!.reject(new Error('broken'));
    await expect(runs[0]).rejects.toThrow('broken');
    await flush();
    expect(started).toEqual([0, 1, 2, 3, 4]);
    for (const job of jobs) job.resolve();
    await Promise.allSettled(runs);
    expect([gate.active, gate.waiting]).toEqual([0, 0]);
  });
});

describe('LruMap', () => {
  it('evicts the least recently used entry, a read counting as use', () => {
    const lru = new LruMap<string>(3);
    for (const key of ['a', 'b', 'c']) lru.set(key, key.toUpperCase());
    expect(lru.get('a')).toBe('A');
    lru.set('d', 'D');
    expect(lru.keys()).toEqual(['c', 'a', 'd']);
    lru.set('c', 'C2');
    lru.set('e', 'E');
    expect(lru.keys()).toEqual(['d', 'c', 'e']);
    expect(lru.get('a')).toBeUndefined();
  });
});

describe('ThumbnailCache', () => {
  it('shares one render between identical requests and answers later ones from memory', async () => {
    const cache = new ThumbnailCache({ kv: memoryKv() });
    const job = deferred<string>();
    const render = vi.fn(() => job.promise);
    const first = cache.get(`${THUMB_PREFIX}p/a.pdf`, render);
    const second = cache.get(`${THUMB_PREFIX}p/a.pdf`, render);
    job.resolve('data:image/jpeg;base64,AA');
    expect(await Promise.all([first, second])).toEqual(['data:image/jpeg;base64,AA', 'data:image/jpeg;base64,AA']);
    expect(await cache.get(`${THUMB_PREFIX}p/a.pdf`, render)).toBe('data:image/jpeg;base64,AA');
    expect(render).toHaveBeenCalledTimes(1);
  });

  it('uses a stored data URL, ignores anything else stored, and yields null when rendering fails', async () => {
    const kv = memoryKv({ [`${THUMB_PREFIX}p/kept.pdf`]: 'data:image/jpeg;base64,KEPT', [`${THUMB_PREFIX}p/odd.pdf`]: 42 });
    const cache = new ThumbnailCache({ kv });
    const render = vi.fn(async () => 'data:image/jpeg;base64,NEW');
    expect(await cache.get(`${THUMB_PREFIX}p/kept.pdf`, render)).toBe('data:image/jpeg;base64,KEPT');
    expect(await cache.get(`${THUMB_PREFIX}p/odd.pdf`, render)).toBe('data:image/jpeg;base64,NEW');
    expect(render).toHaveBeenCalledTimes(1);
    expect(
      await cache.get(`${THUMB_PREFIX}p/bad.pdf`, async () => {
        throw new Error('unreadable');
      }),
    ).toBeNull();
    expect(kv.data.has(`${THUMB_PREFIX}p/bad.pdf`)).toBe(false);
  });

  it('keeps at most 400 stored thumbnails, deleting the first keys, and leaves other namespaces alone', async () => {
    const initial: Record<string, unknown> = { 'projects:u1': '[]' };
    for (let i = 0; i < STORED_THUMBNAILS; i++) initial[`${THUMB_PREFIX}p/${String(i).padStart(3, '0')}.pdf`] = 'data:x';
    const kv = memoryKv(initial);
    const cache = new ThumbnailCache({ kv });
    await cache.get(`${THUMB_PREFIX}p/new.pdf`, async () => 'data:image/jpeg;base64,N');
    const thumbs = await kv.keys(THUMB_PREFIX);
    expect(thumbs).toHaveLength(STORED_THUMBNAILS);
    expect(thumbs).not.toContain(`${THUMB_PREFIX}p/000.pdf`);
    expect(thumbs).toContain(`${THUMB_PREFIX}p/new.pdf`);
    expect(kv.data.has('projects:u1')).toBe(true);
  });
});

class FakeWorker implements WorkerLike {
  static made: FakeWorker[] = [];
  posted: Array<{ id: number; mime?: string; size: number }> = [];
  terminated = false;
  onmessage: ((event: MessageEvent) => void) | null = null;
  onerror: ((event: ErrorEvent) => void) | null = null;
  onmessageerror: ((event: MessageEvent) => void) | null = null;
  constructor() {
    FakeWorker.made.push(this);
  }
  postMessage(message: { id: number; buffer: ArrayBuffer; mime?: string }): void {
    this.posted.push({ id: message.id, mime: message.mime, size: message.buffer.byteLength });
  }
  terminate(): void {
    this.terminated = true;
  }
  reply(data: unknown): void {
    this.onmessage?.({ data } as MessageEvent);
  }
}

describe('ThumbnailWorkerClient', () => {
  afterEach(() => {
    vi.useRealTimers();
    FakeWorker.made = [];
  });

  it('matches replies by id and stops the worker 30 s after the last answer', async () => {
    vi.useFakeTimers();
    const client = new ThumbnailWorkerClient(() => new FakeWorker());
    const a = client.render(new Uint8Array([1, 2, 3]), 480);
    const b = client.render(new Uint8Array([4]), 480, 'image/png');
    const worker = FakeWorker.made[0]!;
    expect(worker.posted).toEqual([
      { id: 1, size: 3, mime: undefined },
      { id: 2, size: 1, mime: 'image/png' },
    ]);
    worker.reply({ id: 2, ok: false, error: 'bad image' });
    worker.reply({ id: 1, ok: true, url: 'data:a' });
    await expect(a).resolves.toBe('data:a');
    await expect(b).rejects.toThrow('bad image');
    vi.advanceTimersByTime(WORKER_IDLE_MS - 1);
    expect(worker.terminated).toBe(false);
    vi.advanceTimersByTime(1);
    expect(worker.terminated).toBe(true);
    // The next request starts a fresh worker.
    void client.render(new Uint8Array([5]), 480);
    expect(FakeWorker.made).toHaveLength(2);
  });

  it('fails every pending request when the worker errs or answers nonsense', async () => {
    for (const breakIt of [(w: FakeWorker) => w.onerror?.({} as ErrorEvent), (w: FakeWorker) => w.reply({ nonsense: true })]) {
      FakeWorker.made = [];
      const client = new ThumbnailWorkerClient(() => new FakeWorker());
      const pending = [client.render(new Uint8Array([1]), 480), client.render(new Uint8Array([2]), 480)];
      breakIt(FakeWorker.made[0]!);
      for (const request of pending) await expect(request).rejects.toThrow(WORKER_TERMINATED);
      expect(FakeWorker.made[0]!.terminated).toBe(true);
      expect(client.running).toBe(false);
    }
  });
});
