import { describe, expect, it } from 'vitest';
import type { Annotation } from '../../editor/annotations/annotation';
import { AnnotationStore } from '../../editor/annotations/annotationStore';
import { TakeoffEdits, editTargets, parseUnitPrice, toggledReview, nextReview, nextStatus } from './takeoffEdits';

function record(id: string, fields: Partial<Annotation> = {}): Annotation {
  return {
    id,
    type: 'measurement',
    source: 'user',
    status: 'active',
    pageIndex: 0,
    geometry: {
      type: 'polygon',
      points: [
        { x: 0, y: 0 },
        { x: 1, y: 0 },
        { x: 1, y: 1 },
      ],
    },
    style: { strokeColor: '#2563EB' },
    createdAt: '',
    updatedAt: '',
    ...fields,
  };
}

function setup(session: { userId: string; role: 'owner' | 'editor' } | null = null) {
  const store = new AnnotationStore();
  store.applyBatch(
    [record('a'), record('b', { type: 'text', geometry: { type: 'point', points: [{ x: 0, y: 0 }] } }), record('c', { author: 'other' })].map((annotation) => ({
      op: 'add' as const,
      annotation,
    })),
    { record: false },
  );
  return { store, edits: new TakeoffEdits(store, { session: () => session }) };
}

describe('unit price text', () => {
  it.each([
    ['₩12,500', 12500],
    [' 1 000 ', 1000],
    ['0', 0],
    ['', null],
    ['-5', undefined],
    ['abc', undefined],
    ['0x10', undefined],
    ['Infinity', undefined],
  ])('%j → %j', (text, expected) => expect(parseUnitPrice(text)).toBe(expected));
});

describe('cycles', () => {
  it('status and review advance and wrap; the check toggles completed and none', () => {
    expect(nextStatus('rejected')).toBe('active');
    expect(nextStatus('pending')).toBe('accepted');
    expect(nextReview('reviseNeeded')).toBe('none');
    expect(nextReview('approved')).toBe('rejected');
    expect([toggledReview('approved'), toggledReview('completed'), toggledReview('inReview')]).toEqual(['none', 'none', 'completed']);
  });

  it('an edit of a selected row reaches the whole selection, otherwise only that row', () => {
    expect(editTargets('a', new Set(['a', 'b']))).toEqual(['a', 'b']);
    expect(editTargets('c', new Set(['a', 'b']))).toEqual(['c']);
    expect(editTargets('a', new Set(['a']))).toEqual(['a']);
  });
});

describe('edits through the store', () => {
  it('a multi-row price change is one undo step; bad text changes nothing', () => {
    const { store, edits } = setup();
    expect(edits.setUnitPrice(['a', 'b'], '₩3,000')).toBe(2);
    expect([store.getById('a')!.unitPrice, store.getById('b')!.unitPrice]).toEqual([3000, 3000]);
    expect(edits.setUnitPrice(['a'], 'n/a')).toBe(0);
    expect(edits.setSubject(['a'], '   ')).toBe(0);
    store.undo();
    expect([store.getById('a')!.unitPrice, store.getById('b')!.unitPrice]).toEqual([undefined, undefined]);
    expect(store.canUndo()).toBe(false);
  });

  it('a colour sets the fill of polygons but not of points', () => {
    const { store, edits } = setup();
    edits.setColour(['a', 'b'], '#DC2626');
    expect(store.getById('a')!.style).toEqual({ strokeColor: '#DC2626', fillColor: 'rgba(220,38,38,0.22)' });
    expect(store.getById('b')!.style).toEqual({ strokeColor: '#DC2626' });
  });

  it("bulk review skips rows already there and other members' markups unless the user owns the project", () => {
    const member = setup({ userId: 'me', role: 'editor' });
    expect(member.edits.setReview(['a', 'b', 'c'], 'approved')).toBe(2);
    expect(member.store.getById('c')!.reviewStatus).toBeUndefined();
    expect(member.edits.setReview(['a', 'b'], 'approved')).toBe(0);
    const owner = setup({ userId: 'me', role: 'owner' });
    expect(owner.edits.setReview(['c'], 'rejected')).toBe(1);
  });

  it('hands an owner’s edits on (to be saved) and refuses every edit in a read-only view', () => {
    const { store } = setup();
    const edited: string[][] = [];
    const reports: string[] = [];
    let refusal: string | null = null;
    const edits = new TakeoffEdits(store, {
      session: () => ({ userId: 'me', role: 'owner' }),
      refusal: () => refusal,
      report: (text) => reports.push(text),
      edited: (ids) => edited.push([...ids]),
    });
    edits.setSubject(['c'], '철근');
    edits.setLayer(['a', 'c'], '구조');
    expect(edited).toEqual([['c'], ['a', 'c']]);
    refusal = '과거 버전 · 읽기 전용';
    expect(edits.setUnitPrice(['a'], '100')).toBe(0);
    expect(edits.setThickness('a', () => ({ thickness: 0.3 }))).toBe(0);
    expect(store.getById('a')!.unitPrice).toBeUndefined();
    expect(reports).toEqual(['과거 버전 · 읽기 전용', '과거 버전 · 읽기 전용']);
  });
});
