// The editor's own changes since the last broadcast: records new or changed by `updatedAt`, and
// snapshot ids no longer present.
import type { Annotation } from '../editor/annotations/annotation';

/** Annotation id → `updatedAt` in ms. */
export type Snapshot = ReadonlyMap<string, number>;

const stamp = (a: Annotation): number => {
  const ms = Date.parse(a.updatedAt);
  return Number.isFinite(ms) ? ms : 0;
};

export function snapshotOf(records: readonly Annotation[]): Snapshot {
  return new Map(records.map((a) => [a.id, stamp(a)]));
}

export interface OwnDelta {
  upserts: Annotation[];
  deletes: string[];
}

export function ownDelta(snapshot: Snapshot, current: readonly Annotation[]): OwnDelta {
  const present = new Set<string>();
  const upserts: Annotation[] = [];
  for (const a of current) {
    present.add(a.id);
    if (snapshot.get(a.id) !== stamp(a)) upserts.push(a);
  }
  const deletes = [...snapshot.keys()].filter((id) => !present.has(id));
  return { upserts, deletes };
}
