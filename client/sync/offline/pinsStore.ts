// The pins shown across the views of a run: which sheets are pinned, their status, and which have
// an operation running (one sheet is never pinned and unpinned at the same time).
import { useSyncExternalStore } from 'react';
import { offlineCache, type PinRecord } from './offlineCache';

interface PinsSnapshot {
  ready: boolean;
  pins: ReadonlyMap<string, PinRecord>;
  busy: ReadonlySet<string>;
}

let snapshot: PinsSnapshot = { ready: false, pins: new Map(), busy: new Set() };
const listeners = new Set<() => void>();

function set(next: Partial<PinsSnapshot>): void {
  snapshot = { ...snapshot, ...next };
  for (const listener of listeners) listener();
}

export async function refreshPins(): Promise<void> {
  const cache = await offlineCache();
  if (!cache) return;
  const pins = await cache.listPins();
  set({ ready: true, pins: new Map(pins.map((p) => [p.sheetId, p])) });
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  if (listeners.size === 1 && !snapshot.ready) void refreshPins();
  return () => listeners.delete(listener);
}

export function usePins(): PinsSnapshot {
  return useSyncExternalStore(subscribe, () => snapshot);
}

/** Runs one pin operation for the sheet unless one is running; refreshes the list after. */
export async function runPinOperation(sheetId: string, work: () => Promise<unknown>): Promise<void> {
  if (snapshot.busy.has(sheetId)) return;
  set({ busy: new Set([...snapshot.busy, sheetId]) });
  try {
    await work();
    await refreshPins();
  } finally {
    const busy = new Set(snapshot.busy);
    busy.delete(sheetId);
    set({ busy });
  }
}
