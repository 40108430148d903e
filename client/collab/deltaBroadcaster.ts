// Sends the editor's own markup changes 150 ms after the last one, as a delta against what was
// last sent. The snapshot starts from the markups the sheet loaded with, so joining re-sends nothing.
// Peers take every record of a delta as published, so private ones (retracted, or never shared)
// are never sent; one that is retracted goes out as a delete.
import type { Annotation } from '../editor/annotations/annotation';
import { DELTA_BROADCAST_MS } from './collabTimings';
import { snapshotOf, type Snapshot } from '../editor/annotations/snapshot';
import { ownDelta } from './ownDelta';

export class DeltaBroadcaster {
  private snapshot: Snapshot = new Map();
  private latest: readonly Annotation[] | null = null;
  private timer: ReturnType<typeof setTimeout> | null = null;

  constructor(
    private readonly send: (upserts: Annotation[], deletes: string[]) => void,
    private readonly isActive: () => boolean,
  ) {}

  /** The own markups as loaded with the sheet. */
  seed(records: readonly Annotation[]): void {
    this.snapshot = snapshotOf(shared(records));
  }

  /** The own markups of the shown file after a store change. */
  changed(records: readonly Annotation[]): void {
    this.latest = records;
    if (this.timer) clearTimeout(this.timer);
    this.timer = setTimeout(() => this.flush(), DELTA_BROADCAST_MS);
  }

  flush(): void {
    this.timer = null;
    const records = this.latest;
    if (!records) return;
    this.latest = null;
    const visible = shared(records);
    if (!this.isActive()) {
      // Changes made outside a session reach peers through the backend, not as a late delta.
      this.snapshot = snapshotOf(visible);
      return;
    }
    const { upserts, deletes } = ownDelta(this.snapshot, visible);
    if (upserts.length === 0 && deletes.length === 0) return;
    this.send(upserts, deletes);
    this.snapshot = snapshotOf(visible);
  }

  dispose(): void {
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
  }
}

/** What peers may see: new markups (no visibility yet, shared by auto-share) and published ones. */
function shared(records: readonly Annotation[]): readonly Annotation[] {
  return records.filter((a) => a.visibility !== 'private');
}
