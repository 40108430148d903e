// Loads each opened file's markups into the view's store once, as one unrecorded batch, and
// remembers which files' markups arrived so that nothing is written back for a file whose markups
// never did.
import { pageKey, type Annotation, type Op } from './annotation';
import type { AnnotationStore } from './annotationStore';

export class MarkupLoader {
  private readonly loaded = new Set<string>();

  constructor(private readonly store: AnnotationStore) {}

  isLoaded(fileId: string): boolean {
    return this.loaded.has(fileId);
  }

  /** Forgets every file (the view's files were all replaced). */
  reset(): void {
    this.loaded.clear();
  }

  forget(fileId: string): void {
    this.loaded.delete(fileId);
  }

  /**
   * Fetches and applies a file's markups unless they were loaded already. Resolves to null, or to
   * the user-facing message of a failure (the file is then forgotten so that it is tried again).
   */
  async load(fileId: string, fetchMarkups: () => Promise<readonly Annotation[]>): Promise<string | null> {
    if (this.loaded.has(fileId)) return null;
    if (this.loaded.size === 0) this.store.clearAll();
    this.loaded.add(fileId);
    try {
      const list = await fetchMarkups();
      const ops: Op[] = list.map((annotation) => ({
        op: 'add',
        annotation: { ...annotation, fileId, sheetId: pageKey(fileId, annotation.pageIndex) },
      }));
      this.store.applyBatch(ops, { record: false });
      return null;
    } catch (error) {
      this.loaded.delete(fileId);
      return `마크업 불러오기 실패: ${error instanceof Error ? error.message : String(error)}`;
    }
  }
}
