// Snapshots of a markup list (annotation id → `updatedAt` in ms) and the change test: autosave,
// the live delta and the standalone editor's unsaved check all compare against one.
import type { Annotation } from './annotation';

/** Annotation id → `updatedAt` in milliseconds, as last saved. */
export type Snapshot = ReadonlyMap<string, number>;

function millis(value: unknown): number {
  if (typeof value === 'number') return value;
  if (value instanceof Date) return value.getTime();
  if (typeof value === 'string') {
    const parsed = Date.parse(value);
    return Number.isNaN(parsed) ? 0 : parsed;
  }
  return 0;
}

export function snapshotOf(list: readonly Pick<Annotation, 'id' | 'updatedAt'>[]): Snapshot {
  return new Map(list.map((a) => [a.id, millis(a.updatedAt)]));
}

/** True when the list is not exactly what the snapshot recorded (added, removed or edited). */
export function hasChanged(list: readonly Pick<Annotation, 'id' | 'updatedAt'>[], snapshot: Snapshot): boolean {
  if (list.length !== snapshot.size) return true;
  for (const a of list) {
    const saved = snapshot.get(a.id);
    if (saved === undefined || saved !== millis(a.updatedAt)) return true;
  }
  return false;
}

/** What differs from the snapshot: records added or edited since, and ids no longer in the list. */
export interface ChangeSet<T> {
  changed: T[];
  removed: string[];
}

export function changesSince<T extends Pick<Annotation, 'id' | 'updatedAt'>>(list: readonly T[], snapshot: Snapshot): ChangeSet<T> {
  const changed: T[] = [];
  const present = new Set<string>();
  for (const a of list) {
    present.add(a.id);
    const saved = snapshot.get(a.id);
    if (saved === undefined || saved !== millis(a.updatedAt)) changed.push(a);
  }
  const removed: string[] = [];
  for (const id of snapshot.keys()) if (!present.has(id)) removed.push(id);
  return { changed, removed };
}
