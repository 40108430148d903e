// Which open files hold markups the user has not saved anywhere: the standalone editor keeps them
// in memory until they are written into a PDF, so closing such a file must ask first. A file's
// baseline is what it opened with (its embedded markups) or what was last saved from it.
import type { Annotation } from '../annotations/annotation';
import { DEFAULT_FILE_ID } from '../annotations/annotation';
import { hasChanged, snapshotOf, type Snapshot } from '../annotations/snapshot';

const EMPTY: Snapshot = new Map();

export class UnsavedMarkups {
  private readonly baselines = new Map<string, Snapshot>();

  /** The file's markups as loaded or as just saved. */
  mark(fileId: string, records: readonly Annotation[]): void {
    this.baselines.set(fileId, snapshotOf(records));
  }

  forget(fileId: string): void {
    this.baselines.delete(fileId);
  }

  reset(): void {
    this.baselines.clear();
  }

  /** Whether the file's markups differ from its baseline (added, changed or removed). */
  unsaved(fileId: string, all: readonly Annotation[]): boolean {
    const own = all.filter((a) => (a.fileId ?? DEFAULT_FILE_ID) === fileId);
    return hasChanged(own, this.baselines.get(fileId) ?? EMPTY);
  }
}
