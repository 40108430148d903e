// The store side of publishing and reviewing: one undoable batch of the records that actually
// change, and the ids that must reach the server.
import type { Op, ReviewStatus } from '../editor/annotations/annotation';
import type { AnnotationStore } from '../editor/annotations/annotationStore';

/** Sets the visibility of the records that differ; returns how many changed in the store. */
export function applyVisibility(store: AnnotationStore, ids: readonly string[], publish: boolean): number {
  const visibility = publish ? 'published' : 'private';
  const ops: Op[] = [];
  for (const id of new Set(ids)) {
    const found = store.getById(id);
    if (found && found.visibility !== visibility) ops.push({ op: 'update', id, changes: { visibility } });
  }
  if (ops.length > 0) store.applyBatch(ops);
  return ops.length;
}

/**
 * Sets the review status of the records that differ. Returns the ids among them that are
 * published: only those go through the review procedure; private ones travel with autosave.
 */
export function applyReview(store: AnnotationStore, ids: readonly string[], status: ReviewStatus): string[] {
  const ops: Op[] = [];
  const published: string[] = [];
  for (const id of new Set(ids)) {
    const found = store.getById(id);
    if (!found || (found.reviewStatus ?? 'none') === status) continue;
    ops.push({ op: 'update', id, changes: { reviewStatus: status } });
    if (found.visibility === 'published') published.push(id);
  }
  if (ops.length > 0) store.applyBatch(ops);
  return published;
}

/**
 * Review statuses the server has already set (an approval line's result): applied to the records
 * that differ as one batch that is not recorded for undo, so that undo cannot take back a status
 * the server holds. Returns how many records changed.
 */
export function applyServerReview(store: AnnotationStore, statuses: ReadonlyMap<string, ReviewStatus>): number {
  const ops: Op[] = [];
  for (const [id, status] of statuses) {
    const found = store.getById(id);
    if (found && (found.reviewStatus ?? 'none') !== status) ops.push({ op: 'update', id, changes: { reviewStatus: status } });
  }
  if (ops.length > 0) store.applyBatch(ops, { record: false });
  return ops.length;
}
