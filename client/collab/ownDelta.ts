// The editor's own changes since the last broadcast: records new or changed by `updatedAt`, and
// snapshot ids no longer present. Snapshots are autosave's, so both compare records the same way.
import type { Annotation } from '../editor/annotations/annotation';
import { snapshotOf, type Snapshot } from '../editor/annotations/snapshot';

export interface OwnDelta {
  upserts: Annotation[];
  deletes: string[];
}

export function ownDelta(snapshot: Snapshot, current: readonly Annotation[]): OwnDelta {
  const now = snapshotOf(current);
  const upserts = current.filter((a) => snapshot.get(a.id) !== now.get(a.id));
  const deletes = [...snapshot.keys()].filter((id) => !now.has(id));
  return { upserts, deletes };
}
