// The offline copy of pinned sheets and the per-sheet sync state, over the offline store. Keys:
// "pin:", "mk:", "meta:", "base:", "tomb:", "dirty:", "conflict:" + sheet id, and the sheet's file as
// a blob under its id. Writes that belong together are ordered so that a crash leaves a consistent
// state: the pin record is written first (pending) and last (complete or error).
import type { Annotation } from '../../editor/annotations/annotation';
import type { Snapshot } from '../../editor/annotations/snapshot';
import { offlineStore, type OfflineStore } from '../../core/offline/offlineStore';

export type PinStatus = 'pending' | 'complete' | 'error';

export interface PinRecord {
  schema: 1;
  sheetId: string;
  projectId: string;
  projectName: string;
  code: string;
  name: string;
  pdfBytes: number;
  markupCount: number;
  pinnedAt: number;
  status: PinStatus;
  markupsCached?: boolean;
  error?: string;
}

export interface DirtyMarker {
  sheetId: string;
  projectId: string;
  userId: string;
  updatedAt: number;
}

/** An offline edit that lost to a change another member made meanwhile, kept beside the winner. */
export interface SyncConflict {
  annId: string;
  /** What this device wanted: the record, or null for a deletion. */
  mine: Annotation | null;
  /** What the server holds (or held, when this device's version was written over it). */
  theirs: Annotation | null;
  /** Which one the server now holds. */
  winner: 'mine' | 'theirs';
  at: number;
}

/** [annotation id, updatedAt ms] pairs: the user's own markups as last known on the server. */
export type BaselinePairs = [string, number][];

const key = {
  pin: (id: string) => `pin:${id}`,
  markups: (id: string) => `mk:${id}`,
  meta: (id: string) => `meta:${id}`,
  base: (id: string) => `base:${id}`,
  tomb: (id: string) => `tomb:${id}`,
  dirty: (id: string) => `dirty:${id}`,
  conflict: (id: string) => `conflict:${id}`,
};

function validPin(value: unknown): PinRecord | null {
  const pin = value as Partial<PinRecord> | undefined;
  return pin && pin.schema === 1 && typeof pin.sheetId === 'string' ? (pin as PinRecord) : null;
}

const ignore = () => undefined;

export class OfflineCache {
  constructor(readonly store: OfflineStore) {}

  async getPin(sheetId: string): Promise<PinRecord | null> {
    return validPin(await this.store.get(key.pin(sheetId)));
  }

  async listPins(): Promise<PinRecord[]> {
    const keys = await this.store.keys('pin:');
    const pins = await Promise.all(keys.map(async (k) => validPin(await this.store.get(k))));
    return pins.filter((p): p is PinRecord => p !== null).sort((a, b) => b.pinnedAt - a.pinnedAt);
  }

  writePin(pin: PinRecord): Promise<void> {
    return this.store.set(key.pin(pin.sheetId), pin);
  }

  /** Record, blob and cached markups all present, with the markups loaded at pinning time. */
  async isPinComplete(sheetId: string): Promise<boolean> {
    const pin = await this.getPin(sheetId);
    if (!pin || pin.status !== 'complete' || pin.markupsCached === false) return false;
    const [blob, markups] = await Promise.all([this.store.blobGet(sheetId), this.store.get(key.markups(sheetId))]);
    return blob !== undefined && Array.isArray(markups);
  }

  async unpinSheet(sheetId: string): Promise<void> {
    await this.store.blobDelete(sheetId).catch(ignore);
    await Promise.all([key.markups, key.meta, key.base, key.tomb, key.dirty, key.conflict].map((k) => this.store.delete(k(sheetId)).catch(ignore)));
    await this.store.delete(key.pin(sheetId));
  }

  getCachedPdf(sheetId: string): Promise<Uint8Array | undefined> {
    return this.store.blobGet(sheetId);
  }

  putCachedPdf(sheetId: string, bytes: Uint8Array): Promise<void> {
    return this.store.blobPut(sheetId, bytes);
  }

  deleteCachedPdf(sheetId: string): Promise<void> {
    return this.store.blobDelete(sheetId);
  }

  async getCachedMarkups(sheetId: string): Promise<Annotation[] | null> {
    const list = await this.store.get<Annotation[]>(key.markups(sheetId));
    return Array.isArray(list) ? list : null;
  }

  setCachedMarkups(sheetId: string, records: readonly Annotation[]): Promise<void> {
    return this.store.set(key.markups(sheetId), records);
  }

  getCachedSheetMeta<T>(sheetId: string): Promise<T | undefined> {
    return this.store.get<T>(key.meta(sheetId));
  }

  setCachedSheetMeta(sheetId: string, sheet: unknown): Promise<void> {
    return this.store.set(key.meta(sheetId), sheet);
  }

  /** Only for a pinned sheet: stores the records and keeps the pin's count in step. */
  async cacheMarkupsIfPinned(sheetId: string, records: readonly Annotation[]): Promise<void> {
    const pin = await this.getPin(sheetId);
    if (!pin) return;
    await this.setCachedMarkups(sheetId, records);
    if (pin.markupCount !== records.length) await this.writePin({ ...pin, markupCount: records.length });
  }

  async loadBaseline(sheetId: string): Promise<Snapshot | null> {
    const pairs = await this.store.get<BaselinePairs>(key.base(sheetId));
    return Array.isArray(pairs) ? new Map(pairs) : null;
  }

  saveBaseline(sheetId: string, snapshot: Snapshot): Promise<void> {
    return this.store.set(key.base(sheetId), [...snapshot.entries()] satisfies BaselinePairs);
  }

  async loadTombstones(sheetId: string): Promise<string[]> {
    const list = await this.store.get<string[]>(key.tomb(sheetId));
    return Array.isArray(list) ? list : [];
  }

  saveTombstones(sheetId: string, ids: readonly string[]): Promise<void> {
    return this.store.set(key.tomb(sheetId), ids);
  }

  markDirty(sheetId: string, projectId: string, userId: string): Promise<void> {
    return this.store.set(key.dirty(sheetId), { sheetId, projectId, userId, updatedAt: Date.now() } satisfies DirtyMarker);
  }

  async getDirty(sheetId: string): Promise<DirtyMarker | null> {
    const marker = await this.store.get<DirtyMarker>(key.dirty(sheetId));
    return marker && typeof marker.sheetId === 'string' ? marker : null;
  }

  async listDirty(): Promise<DirtyMarker[]> {
    const keys = await this.store.keys('dirty:');
    const markers = await Promise.all(keys.map((k) => this.store.get<DirtyMarker>(k)));
    return markers.filter((m): m is DirtyMarker => m !== undefined && typeof m?.sheetId === 'string');
  }

  /** Tombstones and dirty marker go; the baseline is the caller's to replace (it stays for every pin). */
  async clearSyncState(sheetId: string): Promise<void> {
    await Promise.all([key.tomb, key.dirty].map((k) => this.store.delete(k(sheetId)).catch(ignore)));
  }

  async loadConflicts(sheetId: string): Promise<SyncConflict[]> {
    const list = await this.store.get<SyncConflict[]>(key.conflict(sheetId));
    return Array.isArray(list) ? list : [];
  }

  async addConflicts(sheetId: string, conflicts: readonly SyncConflict[]): Promise<void> {
    if (conflicts.length === 0) return;
    await this.store.set(key.conflict(sheetId), [...(await this.loadConflicts(sheetId)), ...conflicts]);
  }

  /** Every sheet with kept conflicts, and its list. */
  async listConflicts(): Promise<{ sheetId: string; conflicts: SyncConflict[] }[]> {
    const keys = await this.store.keys('conflict:');
    const lists = await Promise.all(
      keys.map(async (k) => ({ sheetId: k.slice('conflict:'.length), conflicts: await this.loadConflicts(k.slice('conflict:'.length)) })),
    );
    return lists.filter((l) => l.conflicts.length > 0);
  }

  /** Drops one kept conflict (by annotation and time); the key goes with the last one. */
  async removeConflict(sheetId: string, annId: string, at: number): Promise<void> {
    const rest = (await this.loadConflicts(sheetId)).filter((c) => !(c.annId === annId && c.at === at));
    if (rest.length > 0) await this.store.set(key.conflict(sheetId), rest);
    else await this.store.delete(key.conflict(sheetId));
  }

  async usage() {
    const [estimate, pins, persisted] = await Promise.all([this.store.estimate(), this.listPins(), this.store.persisted()]);
    return { ...estimate, pinnedBytes: pins.reduce((sum, p) => sum + (p.pdfBytes || 0), 0), pinnedCount: pins.length, persisted };
  }
}

let shared: Promise<OfflineCache | null> | null = null;

/** The cache over the shared store, once per run; null for the run when the store cannot open. */
export function offlineCache(): Promise<OfflineCache | null> {
  shared ??= offlineStore().then(
    (store) => new OfflineCache(store),
    (error: unknown) => {
      console.warn('offline store unavailable', error);
      return null;
    },
  );
  return shared;
}
