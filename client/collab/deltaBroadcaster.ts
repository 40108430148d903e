// Sends the editor's own markup changes 150 ms after the last one, as a delta against what was
// last sent. The snapshot starts from the markups the sheet loaded with, so joining re-sends nothing.
import type { Annotation } from '../editor/annotations/annotation';
import { DELTA_BROADCAST_MS } from './collabTimings';
import { snapshotOf, type Snapshot } from '../sync/markupRows';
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
    this.snapshot = snapshotOf(records);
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
    if (!this.isActive()) {
      // Changes made outside a session reach peers through the backend, not as a late delta.
      this.snapshot = snapshotOf(records);
      return;
    }
    const { upserts, deletes } = ownDelta(this.snapshot, records);
    if (upserts.length === 0 && deletes.length === 0) return;
    this.send(upserts, deletes);
    this.snapshot = snapshotOf(records);
  }

  dispose(): void {
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
  }
}
