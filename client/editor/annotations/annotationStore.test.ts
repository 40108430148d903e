import { describe, expect, it, vi } from 'vitest';
import type { Annotation, Op } from './annotation';
import { AnnotationStore } from './annotationStore';
import { addAnnotation, completeNewAnnotation } from './addStep';
import { deleteMany, moveMany } from '../editing/markupEdits';
import { MarkupLoader, type LoadOutcome } from './markupLoader';
import { createAnnotation, newAnnotationId } from './newAnnotation';
import { rectMarkup } from '../../test/annotations';

const T0 = '2024-01-01T00:00:00.000Z';

function ann(id: string, extra: Partial<Annotation> = {}): Annotation {
  // No file: these cases check how the store fills it in.
  const { fileId: _none, ...markup } = rectMarkup(id, {
    geometry: {
      type: 'rect',
      points: [
        { x: 0, y: 0 },
        { x: 10, y: 0 },
        { x: 10, y: 5 },
        { x: 0, y: 5 },
      ],
    },
    createdAt: T0,
    updatedAt: T0,
  });
  return { ...markup, ...extra };
}

/** A store whose clock ticks one second per reading. */
function storeWith(...records: Annotation[]) {
  let tick = 0;
  const store = new AnnotationStore(() => new Date(Date.UTC(2025, 0, 1, 0, 0, tick++)));
  if (records.length)
    store.applyBatch(
      records.map((annotation) => ({ op: 'add', annotation })),
      { record: false },
    );
  const seen: (Op | null)[] = [];
  store.onChange((op) => seen.push(op));
  return { store, seen };
}

describe('AnnotationStore ops', () => {
  it.each([
    ['add of an existing id', { op: 'add', annotation: ann('a') }, 'Annotation a already exists'],
    ['update of an unknown id', { op: 'update', id: 'x', changes: { label: 'l' } }, 'Annotation x not found'],
    ['delete of an unknown id', { op: 'delete', id: 'x' }, 'Annotation x not found'],
  ] as const)('%s raises, records nothing and notifies nobody', (_name, op, message) => {
    const { store, seen } = storeWith(ann('a'));
    expect(() => store.apply(op as Op)).toThrow(message);
    expect(store.canUndo()).toBe(false);
    expect(seen).toEqual([]);
  });

  it('an update that sets createdAt or id leaves both unchanged and stamps updatedAt', () => {
    const { store } = storeWith(ann('a'));
    store.apply({ op: 'update', id: 'a', changes: { id: 'b', createdAt: '1999-01-01', label: 'L' } });
    const stored = store.getById('a');
    expect(stored).toMatchObject({ id: 'a', createdAt: T0, label: 'L' });
    expect(stored?.updatedAt).not.toBe(T0);
    expect(store.getById('b')).toBeUndefined();
  });

  it('keeps insertion order across updates and stores copies', () => {
    const input = ann('b');
    const { store } = storeWith(ann('a'));
    store.apply({ op: 'add', annotation: input });
    input.label = 'mutated outside';
    store.apply({ op: 'update', id: 'a', changes: { label: 'x' } });
    expect(store.getAll().map((a) => a.id)).toEqual(['a', 'b']);
    expect(store.getById('b')?.label).toBeUndefined();
  });

  it('undo of an update whose key did not exist leaves the key present with no value', () => {
    const { store } = storeWith(ann('a'));
    store.apply({ op: 'update', id: 'a', changes: { subject: '콘크리트' } });
    store.undo();
    const record = store.getById('a')!;
    expect('subject' in record).toBe(true);
    expect(record.subject).toBeUndefined();
    expect(JSON.parse(JSON.stringify(record))).not.toHaveProperty('subject');
  });

  it('undo of a delete and redo of an add restore the recorded copy with its timestamps', () => {
    const { store } = storeWith(ann('a', { updatedAt: '2024-02-02T00:00:00.000Z' }));
    store.apply({ op: 'delete', id: 'a' });
    expect(store.undo()).toBe(true);
    expect(store.getById('a')?.updatedAt).toBe('2024-02-02T00:00:00.000Z');
    store.apply({ op: 'add', annotation: ann('n') });
    store.undo();
    expect(store.getById('n')).toBeUndefined();
    store.redo();
    expect(store.getById('n')?.createdAt).toBe(T0);
  });
});

describe('AnnotationStore batches and history', () => {
  it('undo after a batch of three updates restores all three with one call and leaves one redo entry', () => {
    const { store, seen } = storeWith(ann('a'), ann('b'), ann('c'));
    store.applyBatch(['a', 'b', 'c'].map((id) => ({ op: 'update', id, changes: { label: `${id}!` } })));
    expect(seen).toHaveLength(1);
    expect(store.undo()).toBe(true);
    expect(store.getAll().map((a) => a.label)).toEqual([undefined, undefined, undefined]);
    expect(store.canUndo()).toBe(false);
    expect(store.canRedo()).toBe(true);
    expect(store.redo()).toBe(true);
    expect(store.getAll().map((a) => a.label)).toEqual(['a!', 'b!', 'c!']);
    expect(store.redo()).toBe(false);
  });

  it('inverses are computed against the state left by the previous ops of the batch', () => {
    const { store } = storeWith();
    store.applyBatch([
      { op: 'add', annotation: ann('a', { label: 'first' }) },
      { op: 'update', id: 'a', changes: { label: 'second' } },
      { op: 'update', id: 'a', changes: { label: 'third' } },
    ]);
    expect(store.getById('a')?.label).toBe('third');
    store.undo();
    expect(store.getAll()).toEqual([]);
    store.redo();
    expect(store.getById('a')?.label).toBe('third');
  });

  it('an empty batch neither records nor notifies', () => {
    const { store, seen } = storeWith(ann('a'));
    store.apply({ op: 'update', id: 'a', changes: { label: 'x' } });
    store.undo();
    store.applyBatch([]);
    expect(seen).toHaveLength(2);
    expect(store.canRedo()).toBe(true);
  });

  it('a change outside the store undoes and redoes with its batch, and is one step even without ops', () => {
    const { store } = storeWith(ann('a', { layer: '배관' }));
    let list = 'after';
    const also = { undo: () => (list = 'before'), redo: () => (list = 'after') };
    store.applyBatch([{ op: 'update', id: 'a', changes: { layer: '설비' } }], { also });
    store.undo();
    expect([store.getById('a')!.layer, list]).toEqual(['배관', 'before']);
    store.redo();
    expect([store.getById('a')!.layer, list]).toEqual(['설비', 'after']);

    store.applyBatch([], { also });
    expect(store.undo()).toBe(true);
    expect(list).toBe('before');
    store.applyBatch([], { also, record: false });
    expect(store.canUndo()).toBe(true);
    store.undo();
    expect(store.canUndo()).toBe(false);
  });

  it('a batch that fails midway leaves nothing applied, nothing recorded and nobody notified', () => {
    const { store, seen } = storeWith(ann('a', { label: 'kept' }));
    expect(() =>
      store.applyBatch([
        { op: 'update', id: 'a', changes: { label: 'changed' } },
        { op: 'add', annotation: ann('b') },
        { op: 'delete', id: 'missing' },
      ]),
    ).toThrow('Annotation missing not found');
    expect(store.getAll()).toEqual([ann('a', { label: 'kept' })]);
    expect(store.canUndo()).toBe(false);
    expect(seen).toEqual([]);
  });

  it('redo is emptied by a recorded change but not by an unrecorded load', () => {
    const { store } = storeWith(ann('a'));
    store.apply({ op: 'update', id: 'a', changes: { label: 'x' } });
    store.undo();
    store.applyBatch([{ op: 'add', annotation: ann('remote') }], { record: false });
    expect(store.canRedo()).toBe(true);
    store.apply({ op: 'add', annotation: ann('local') });
    expect(store.canRedo()).toBe(false);
  });

  it('notifies in registration order with the first op, and a failing listener does not stop the rest', () => {
    const { store } = storeWith(ann('a'));
    const order: string[] = [];
    store.onChange(() => {
      order.push('first');
      throw new Error('view broke');
    });
    const unsubscribe = store.onChange((op, all) => order.push(`${op?.op}:${all.size}`));
    store.applyBatch([
      { op: 'delete', id: 'a' },
      { op: 'add', annotation: ann('b') },
    ]);
    unsubscribe();
    store.apply({ op: 'delete', id: 'b' });
    expect(order).toEqual(['first', 'delete:1', 'first']);
  });

  it('clear empties the set and both stacks and tells the listeners', () => {
    const { store, seen } = storeWith(ann('a'));
    store.apply({ op: 'add', annotation: ann('b') });
    store.clear();
    expect(store.getAll()).toEqual([]);
    expect(store.canUndo()).toBe(false);
    expect(store.undo()).toBe(false);
    expect(seen.at(-1)).toBeNull();
  });

  it('discarding records drops them and every history entry that touches them, and tells the listeners', () => {
    const { store, seen } = storeWith(ann('kept'), ann('gone'));
    store.apply({ op: 'update', id: 'gone', changes: { label: 'x' } });
    store.apply({ op: 'update', id: 'kept', changes: { label: 'y' } });
    store.apply({ op: 'add', annotation: ann('also-gone') });
    store.undo();
    store.discard(['gone', 'also-gone', 'unknown']);
    expect(store.getAll().map((a) => a.id)).toEqual(['kept']);
    expect(seen.at(-1)).toMatchObject({ op: 'delete' });
    expect(store.canRedo()).toBe(false);
    expect(store.undo()).toBe(true);
    expect(store.getById('kept')?.label).toBeUndefined();
    expect(store.undo()).toBe(false);
  });
});

describe('AnnotationStore queries', () => {
  const records = [
    ann('plain', { pageIndex: 2 }),
    ann('f1', { fileId: 'f1', sheetId: 'f1:0' }),
    ann('f0', { fileId: 'f0', sheetId: 'f0:2', pageIndex: 2 }),
    ann('legacy', { sheetId: 'page-2', pageIndex: 2 }),
  ];
  it.each([
    ['getByFile("f0") includes records without a file', (s: AnnotationStore) => s.getByFile('f0'), ['plain', 'f0', 'legacy']],
    ['getByFile("f1")', (s: AnnotationStore) => s.getByFile('f1'), ['f1']],
    ['getByPage(2) spans every file', (s: AnnotationStore) => s.getByPage(2), ['plain', 'f0', 'legacy']],
    ['getBySheet("page-2") matches records without a page key on page 2 and its own key', (s: AnnotationStore) => s.getBySheet('page-2'), ['plain', 'legacy']],
    ['getBySheet("f0:2")', (s: AnnotationStore) => s.getBySheet('f0:2'), ['f0']],
  ])('%s', (_name, query, ids) => {
    const { store } = storeWith(...records);
    expect(query(store).map((a) => a.id)).toEqual(ids);
  });
});

describe('editor binding', () => {
  it('deleteMany skips unknown ids and does nothing when none exists', () => {
    const { store, seen } = storeWith(ann('a'), ann('b'));
    deleteMany(store, ['zz']);
    expect(seen).toEqual([]);
    deleteMany(store, ['a', 'zz', 'b']);
    expect(store.getAll()).toEqual([]);
    store.undo();
    expect(
      store
        .getAll()
        .map((a) => a.id)
        .sort(),
    ).toEqual(['a', 'b']);
  });

  it('moveMany shifts every point as one undoable batch and ignores a zero move', () => {
    const { store } = storeWith(ann('a'), ann('b', { geometry: { type: 'point', points: [{ x: 1, y: 1 }] } }));
    moveMany(store, ['a', 'b'], 0, 0);
    expect(store.canUndo()).toBe(false);
    moveMany(store, ['a', 'b', 'gone'], 5, -2);
    expect(store.getById('b')?.geometry.points).toEqual([{ x: 6, y: -1 }]);
    expect(store.getById('a')?.geometry.points[2]).toEqual({ x: 15, y: 3 });
    store.undo();
    expect(store.getById('b')?.geometry.points).toEqual([{ x: 1, y: 1 }]);
  });
});

describe('new annotations and the add step', () => {
  it('ids are "ann_" + milliseconds + "_" + 7 base-36 characters', () => {
    expect(newAnnotationId(1700000000000, () => 0.5)).toBe('ann_1700000000000_iiiiiii');
    expect(newAnnotationId()).toMatch(/^ann_\d+_[0-9a-z]{7}$/);
    const made = createAnnotation({ type: 'text', source: 'user', status: 'active', pageIndex: 0, geometry: { type: 'point', points: [] }, style: {} });
    expect(made.createdAt).toBe(made.updatedAt);
  });

  it.each([
    [
      'takes the unlocked active layer, current file and page',
      { layer: '' },
      { activeLayer: { name: '구조', locked: false } },
      { layer: '구조', fileId: 'f1', sheetId: 'f1:3', pageIndex: 3 },
    ],
    ['falls back to the base layer when the active layer is locked', {}, { activeLayer: { name: '구조', locked: true } }, { layer: '기본' }],
    [
      'keeps its own layer, file and page key but always takes the current page',
      { layer: '전기', fileId: 'f0', sheetId: 'f0:9', pageIndex: 9 },
      {},
      { layer: '전기', fileId: 'f0', sheetId: 'f0:9', pageIndex: 3 },
    ],
    [
      'copies preset metadata only into blank members',
      { subject: ' ', countSubject: '문' },
      { preset: { reviewStatus: 'inReview', subject: '벽체', countSubject: '창' } },
      { reviewStatus: 'inReview', subject: '벽체', countSubject: '문' },
    ],
    ['ignores a "none" preset review status', {}, { preset: { reviewStatus: 'none' } }, { reviewStatus: undefined }],
  ] as const)('%s', (_name, own, context, expected) => {
    const done = completeNewAnnotation(ann('n', own as Partial<Annotation>), {
      activeLayer: null,
      fileId: 'f1',
      pageIndex: 3,
      preset: null,
      ...(context as object),
    });
    const picked = Object.fromEntries(Object.keys(expected).map((key) => [key, done[key]]));
    expect(picked).toEqual(expected);
  });

  it('adds with one undoable op; with no file open the key uses f0', () => {
    const { store } = storeWith();
    addAnnotation(store, ann('n'), { activeLayer: null, fileId: null, pageIndex: 1, preset: null });
    expect(store.getById('n')).toMatchObject({ fileId: 'f0', sheetId: 'f0:1', layer: '기본' });
    expect(store.undo()).toBe(true);
    expect(store.getAll()).toEqual([]);
  });
});

describe('loading a file’s markups', () => {
  function loaderOn(store: AnnotationStore) {
    const outcomes: LoadOutcome[] = [];
    const loader = new MarkupLoader(store, { onOutcome: (o) => outcomes.push(o), retryDelays: [1_000, 5_000] });
    return { loader, outcomes };
  }

  it('loads each file once, unrecorded, with its file and page key', async () => {
    const { store } = storeWith();
    const { loader, outcomes } = loaderOn(store);
    loader.want('f0', async () => [ann('a', { pageIndex: 1 })]);
    await vi.waitFor(() => expect(loader.isLoaded('f0')).toBe(true));
    expect(store.getById('a')).toMatchObject({ fileId: 'f0', sheetId: 'f0:1' });
    expect(store.canUndo()).toBe(false);
    expect(outcomes).toMatchObject([{ kind: 'loaded', fileId: 'f0', records: [{ id: 'a' }] }]);
    const again = vi.fn(async () => [ann('dup')]);
    loader.want('f0', again);
    expect(again).not.toHaveBeenCalled();
  });

  it('retries a failed load with growing delays and keeps what was drawn meanwhile', async () => {
    vi.useFakeTimers();
    try {
      const { store } = storeWith();
      const { loader, outcomes } = loaderOn(store);
      let answers = 0;
      const fetch = vi.fn(async () => {
        if (++answers < 3) throw new Error('offline');
        return [ann('stored')];
      });
      loader.want('f0', fetch);
      await vi.advanceTimersByTimeAsync(0);
      expect(outcomes.at(-1)).toEqual({ kind: 'failed', fileId: 'f0', error: 'offline', retryInMs: 1_000 });
      store.apply({ op: 'add', annotation: ann('drawn') });
      await vi.advanceTimersByTimeAsync(1_000);
      expect(outcomes.at(-1)).toMatchObject({ kind: 'failed', retryInMs: 5_000 });
      expect(loader.isLoaded('f0')).toBe(false);
      await vi.advanceTimersByTimeAsync(5_000);
      expect(fetch).toHaveBeenCalledTimes(3);
      expect(loader.isLoaded('f0')).toBe(true);
      expect(
        store
          .getAll()
          .map((a) => a.id)
          .sort(),
      ).toEqual(['drawn', 'stored']);
      expect(outcomes.at(-1)).toMatchObject({ kind: 'loaded', records: [{ id: 'stored' }] });
    } finally {
      vi.useRealTimers();
    }
  });

  it('drops answers and retries for files that were replaced or closed', async () => {
    vi.useFakeTimers();
    try {
      const { store } = storeWith();
      const { loader, outcomes } = loaderOn(store);
      let answer: (list: Annotation[]) => void = () => {};
      loader.want('f0', () => new Promise((resolve) => (answer = resolve)));
      loader.want('f1', async () => Promise.reject(new Error('offline')));
      await vi.advanceTimersByTimeAsync(0);
      loader.reset();
      answer([ann('late')]);
      await vi.advanceTimersByTimeAsync(10_000);
      expect(store.getAll()).toEqual([]);
      expect(outcomes.map((o) => o.kind)).toEqual(['failed']);
    } finally {
      vi.useRealTimers();
    }
  });
});
