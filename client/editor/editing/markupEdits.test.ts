import { describe, expect, it } from 'vitest';
import { AnnotationStore } from '../annotations/annotationStore';
import { box, markup } from '../kernels/testAnnotations';
import { deleteSelection, duplicate, paste, copyRecords, restack, setCalloutBox, setStyle } from './markupEdits';
import type { EditSession } from '../../core/projects/capabilities';

function storeWith(...records: ReturnType<typeof markup>[]) {
  const store = new AnnotationStore();
  store.applyBatch(
    records.map((annotation) => ({ op: 'add' as const, annotation })),
    { record: false },
  );
  return store;
}

const member: EditSession = { userId: 'me', role: 'editor' };
const owner: EditSession = { userId: 'me', role: 'owner' };

describe('markup edits', () => {
  it('delete keeps own markups and drops foreign and unknown ids', () => {
    const store = storeWith(
      markup('rect', 'rect', box(0, 0, 1, 1), { id: 'mine', author: 'me' }),
      markup('rect', 'rect', box(0, 0, 1, 1), { id: 'theirs', author: 'you' }),
    );
    expect(deleteSelection(store, ['theirs'], member)).toEqual({ message: '다른 멤버가 만든 마크업입니다 — 오너만 삭제할 수 있어요', ids: [] });
    expect(deleteSelection(store, ['mine', 'theirs', 'live-only'], member)).toEqual({ message: '삭제됨 (1개)', ids: ['mine'] });
    expect(deleteSelection(store, ['theirs', 'live-only'], owner).ids).toEqual(['theirs']);
    expect(store.getAll()).toEqual([]);
  });

  it('duplicate makes one undo step per copy, keeps layer and subjects, and renumbers count markers', () => {
    const store = storeWith(
      markup('rect', 'rect', box(0, 0, 10, 10), { id: 'a', layer: '전기', subject: '배선', reviewStatus: 'approved' }),
      markup('measurement', 'point', [{ x: 5, y: 5 }], { id: 'n', countSubject: '콘센트', payload: { countOrdinal: 3 } }),
      markup('rect', 'rect', box(0, 0, 10, 10), { id: 'b' }),
    );
    const result = duplicate(store, ['a', 'n', 'b']);
    expect(result.message).toBe('3개 마크업을 복제했습니다');
    const [copyA, copyN] = result.ids.map((id) => store.getById(id)!);
    expect(copyA).toMatchObject({ layer: '전기', subject: '배선', reviewStatus: 'approved' });
    expect(copyA!.geometry.points[0]).toEqual({ x: 12, y: 12 });
    expect(copyN!.payload).toEqual({ countOrdinal: 4 });
    let undos = 0;
    while (store.undo()) undos++;
    expect(undos).toBe(3);
  });

  it('paste adds the clipboard on the current page as one undo step', () => {
    const store = storeWith(...['a', 'b', 'c'].map((id) => markup('rect', 'rect', box(0, 0, 10, 10), { id, fileId: 'f1' })));
    const clip = copyRecords(store, ['a', 'b', 'c']);
    const result = paste(store, clip, 'f2', 4, 'f2:4');
    expect(result.ids).toHaveLength(3);
    expect(store.getById(result.ids[0]!)).toMatchObject({ fileId: 'f2', pageIndex: 4, sheetId: 'f2:4' });
    expect(store.undo()).toBe(true);
    expect(store.getAll()).toHaveLength(3);
  });

  it('bring to front of the topmost records no undo step; send to back renumbers below zero', () => {
    const records = ['a', 'b', 'c'].map((id) => markup('rect', 'rect', box(0, 0, 1, 1), { id, zOrder: 0 }));
    const store = storeWith(...records);
    expect(restack(store, records, ['c'], 'front', null).ids).toEqual([]);
    expect(store.canUndo()).toBe(false);
    restack(store, records, ['b', 'c'], 'back', null);
    expect([store.getById('b')!.zOrder, store.getById('c')!.zOrder]).toEqual([-2, -1]);
  });

  it('refuses foreign callout and style changes for a member but not for the owner', () => {
    const store = storeWith(
      markup(
        'callout',
        'polygon',
        [
          { x: 0, y: 0 },
          { x: 10, y: 10 },
          { x: 50, y: 30 },
        ],
        { id: 'c', author: 'you' },
      ),
    );
    expect(setCalloutBox(store, 'c', { x: 0, y: 0 }, { x: 40, y: 40 }, member).message).toBe('다른 멤버가 만든 마크업입니다 — 오너만 수정할 수 있어요');
    expect(setStyle(store, ['c'], { strokeColor: '#000' }, member).message).toBe('다른 멤버가 만든 마크업은 오너만 수정할 수 있어요');
    setCalloutBox(store, 'c', { x: 0, y: 0 }, { x: 40, y: 40 }, owner);
    expect(store.getById('c')!.style.autoFit).toBe(false);
    expect(store.getById('c')!.geometry.points[2]).toEqual({ x: 40, y: 40 });
  });
});
