// Editing commands of one editor view over its store: each is one undoable batch built from the
// store's current state, so ids that are already gone are skipped rather than failing.
import type { Annotation, Op } from './annotation';
import type { AnnotationStore } from './annotationStore';

export function deleteMany(store: AnnotationStore, ids: readonly string[]): void {
  const ops: Op[] = [];
  for (const id of new Set(ids)) {
    if (store.getById(id)) ops.push({ op: 'delete', id });
  }
  store.applyBatch(ops);
}

export function moveMany(store: AnnotationStore, ids: readonly string[], dx: number, dy: number): void {
  if (dx === 0 && dy === 0) return;
  const ops: Op[] = [];
  for (const id of new Set(ids)) {
    const found = store.getById(id);
    if (!found) continue;
    ops.push({ op: 'update', id, changes: { geometry: shiftedGeometry(found, dx, dy) } });
  }
  store.applyBatch(ops);
}

function shiftedGeometry(annotation: Annotation, dx: number, dy: number): Annotation['geometry'] {
  return {
    ...annotation.geometry,
    points: annotation.geometry.points.map((p) => ({ x: p.x + dx, y: p.y + dy })),
  };
}
