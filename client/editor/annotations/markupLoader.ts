// Loads each opened file's markups into the view's store once, as one unrecorded batch, and
// remembers which files' markups arrived so that nothing is written back for a file whose markups
// never did. A failed load is tried again with growing delays; what the user drew meanwhile stays
// in the store beside the records that finally arrive.
import { pageKey, type Annotation, type Op } from './annotation';
import type { AnnotationStore } from './annotationStore';

/** Delays before the 1st, 2nd, … retry of a failed load; the last one repeats. */
export const MARKUP_LOAD_RETRY_MS: readonly number[] = [2_000, 4_000, 8_000, 16_000, 30_000];

export type LoadOutcome =
  { kind: 'loaded'; fileId: string; records: readonly Annotation[] } | { kind: 'failed'; fileId: string; error: string; retryInMs: number };

export interface MarkupLoaderOptions {
  onOutcome(outcome: LoadOutcome): void;
  retryDelays?: readonly number[];
}

export class MarkupLoader {
  private readonly loaded = new Set<string>();
  private readonly loading = new Set<string>();
  private readonly failures = new Map<string, number>();
  private readonly timers = new Map<string, ReturnType<typeof setTimeout>>();
  /** Moves on with every reset, so that answers for files that were replaced are dropped. */
  private generation = 0;

  constructor(
    private readonly store: AnnotationStore,
    private readonly options: MarkupLoaderOptions,
  ) {}

  isLoaded(fileId: string): boolean {
    return this.loaded.has(fileId);
  }

  /** Forgets every file (the view's files were all replaced). */
  reset(): void {
    this.generation++;
    for (const timer of this.timers.values()) clearTimeout(timer);
    this.timers.clear();
    this.loaded.clear();
    this.loading.clear();
    this.failures.clear();
  }

  /** The file was closed: its load, pending or retrying, is dropped. */
  forget(fileId: string): void {
    clearTimeout(this.timers.get(fileId));
    this.timers.delete(fileId);
    this.loaded.delete(fileId);
    this.loading.delete(fileId);
    this.failures.delete(fileId);
  }

  dispose(): void {
    this.reset();
  }

  /** Fetches and applies a file's markups unless they were loaded already or are on their way. */
  want(fileId: string, fetchMarkups: () => Promise<readonly Annotation[]>): void {
    if (this.loaded.has(fileId) || this.loading.has(fileId) || this.timers.has(fileId)) return;
    void this.attempt(fileId, fetchMarkups);
  }

  private async attempt(fileId: string, fetchMarkups: () => Promise<readonly Annotation[]>): Promise<void> {
    const generation = this.generation;
    this.loading.add(fileId);
    let list: readonly Annotation[];
    try {
      list = await fetchMarkups();
    } catch (error) {
      if (generation !== this.generation || !this.loading.delete(fileId)) return;
      const failures = (this.failures.get(fileId) ?? 0) + 1;
      this.failures.set(fileId, failures);
      const delays = this.options.retryDelays ?? MARKUP_LOAD_RETRY_MS;
      const retryInMs = delays[Math.min(failures, delays.length) - 1] ?? 0;
      this.timers.set(
        fileId,
        setTimeout(() => {
          this.timers.delete(fileId);
          void this.attempt(fileId, fetchMarkups);
        }, retryInMs),
      );
      this.options.onOutcome({ kind: 'failed', fileId, error: error instanceof Error ? error.message : String(error), retryInMs });
      return;
    }
    if (generation !== this.generation || !this.loading.delete(fileId)) return;
    this.failures.delete(fileId);
    // Markups drawn while the load was failing stay; a record the store holds already is not added twice.
    const ops: Op[] = list
      .filter((annotation) => !this.store.getById(annotation.id))
      .map((annotation) => ({ op: 'add', annotation: { ...annotation, fileId, sheetId: pageKey(fileId, annotation.pageIndex) } }));
    this.store.applyBatch(ops, { record: false });
    this.loaded.add(fileId);
    this.options.onOutcome({ kind: 'loaded', fileId, records: ops.map((op) => (op as { annotation: Annotation }).annotation) });
  }
}
