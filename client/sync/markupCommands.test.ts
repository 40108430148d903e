import { describe, expect, it } from 'vitest';
import type { Annotation } from '../editor/annotations/annotation';
import { AnnotationStore } from '../editor/annotations/annotationStore';
import { applyReview, applyServerReview, applyVisibility } from './markupCommands';

function storeWith(list: Partial<Annotation>[]): AnnotationStore {
  const store = new AnnotationStore();
  store.applyBatch(
    list.map((over) => ({
      op: 'add' as const,
      annotation: {
        id: 'x',
        type: 'rect',
        source: 'user' as const,
        status: 'active' as const,
        pageIndex: 0,
        geometry: { type: 'rect' as const, points: [] },
        style: {},
        createdAt: '2026-01-01T00:00:00Z',
        updatedAt: '2026-01-01T00:00:00Z',
        ...over,
      } as Annotation,
    })),
    { record: false },
  );
  return store;
}

describe('publish and review in the store', () => {
  it('changes only the records whose visibility differs, as one undoable step', () => {
    const store = storeWith([{ id: 'a', visibility: 'private' }, { id: 'b', visibility: 'published' }, { id: 'c' }]);
    expect(applyVisibility(store, ['a', 'b', 'c', 'gone'], true)).toBe(2);
    expect(store.getAll().map((a) => a.visibility)).toEqual(['published', 'published', 'published']);
    store.undo();
    expect(store.getAll().map((a) => a.visibility ?? null)).toEqual(['private', 'published', null]);
  });

  it('sends only published records whose status changes to the review procedure', () => {
    const store = storeWith([
      { id: 'pub', visibility: 'published' },
      { id: 'priv', visibility: 'private' },
      { id: 'same', visibility: 'published', reviewStatus: 'approved' },
    ]);
    expect(applyReview(store, ['pub', 'priv', 'same'], 'approved')).toEqual(['pub']);
    expect(store.getAll().map((a) => a.reviewStatus)).toEqual(['approved', 'approved', 'approved']);
    expect(applyReview(store, ['priv'], 'approved')).toEqual([]);
  });

  it('shows statuses the server set without an undo step, skipping records it does not hold', () => {
    const store = storeWith([
      { id: 'a', reviewStatus: 'inReview' },
      { id: 'b', reviewStatus: 'approved' },
    ]);
    const statuses = new Map([
      ['a', 'approved'],
      ['b', 'approved'],
      ['gone', 'approved'],
    ] as const);
    expect(applyServerReview(store, statuses)).toBe(1);
    expect(store.getAll().map((a) => a.reviewStatus)).toEqual(['approved', 'approved']);
    expect(store.canUndo()).toBe(false);
  });
});
