// Where a display thumbnail comes from, in order: memory (120, least recently used out first), a
// request already running for the same key, the offline table, and only then a render — at most
// three at a time. Any failure gives no thumbnail.
import { diagnostics } from '../../core/diagnostics/diagnostics';
import type { OfflineKv as KeyValueTable } from '../../core/offline/offlineStore';
import { countingGate, type CountingGate } from './countingGate';
import { LruMap } from './lruMap';

export const THUMB_PREFIX = 'thumb:v1:';
export const MEMORY_THUMBNAILS = 120;
export const STORED_THUMBNAILS = 400;
export const RENDERS_AT_ONCE = 3;

export interface ThumbnailCacheOptions {
  /** The offline key-value table, or null where there is none. */
  kv: KeyValueTable | null;
  memory?: LruMap<string>;
  gate?: CountingGate;
}

export class ThumbnailCache {
  private readonly memory: LruMap<string>;
  private readonly gate: CountingGate;
  private readonly running = new Map<string, Promise<string | null>>();

  constructor(private readonly options: ThumbnailCacheOptions) {
    this.memory = options.memory ?? new LruMap(MEMORY_THUMBNAILS);
    this.gate = options.gate ?? countingGate(RENDERS_AT_ONCE);
  }

  /** The data URL for `key`, rendering it with `render` when no cache has it; null on failure. */
  get(key: string, render: () => Promise<string>): Promise<string | null> {
    const remembered = this.memory.get(key);
    if (remembered) return Promise.resolve(remembered);
    const running = this.running.get(key);
    if (running) return running;
    const job = this.load(key, render).finally(() => this.running.delete(key));
    this.running.set(key, job);
    return job;
  }

  private async load(key: string, render: () => Promise<string>): Promise<string | null> {
    const kv = this.options.kv;
    try {
      const stored = kv ? await kv.get(key).catch(() => undefined) : undefined;
      if (typeof stored === 'string' && stored.startsWith('data:')) {
        this.memory.set(key, stored);
        return stored;
      }
      const url = await this.gate.run(render);
      this.memory.set(key, url);
      if (kv) await this.keep(kv, key, url);
      return url;
    } catch (error) {
      diagnostics().warn('thumbnail', '썸네일을 만들지 못했습니다', { key, error: String(error) });
      return null;
    }
  }

  // Stores the thumbnail, then deletes the first surplus keys so the table keeps at most 400.
  private async keep(kv: KeyValueTable, key: string, url: string): Promise<void> {
    try {
      await kv.set(key, url);
      const stored = await kv.keys(THUMB_PREFIX);
      const surplus = stored.length - STORED_THUMBNAILS;
      for (const old of stored.filter((k) => k !== key).slice(0, Math.max(0, surplus))) await kv.delete(old);
    } catch (error) {
      diagnostics().warn('thumbnail', '썸네일을 오프라인 저장소에 두지 못했습니다', { error: String(error) });
    }
  }
}

/** "thumb:v1:{storagePath}", or "thumb:v1:id:{id}" for a sheet without a path. */
export function thumbnailKey(sheet: { id: string; storagePath: string | null }): string {
  return sheet.storagePath ? `${THUMB_PREFIX}${sheet.storagePath}` : `${THUMB_PREFIX}id:${sheet.id}`;
}
