import { describe, expect, it } from 'vitest';
import { chooseContentSnap, constrain45, constrainSquare, snap, type ContentCandidate } from './snap';
import { box, markup } from './testAnnotations';

const identity = (p: { x: number; y: number }) => p;
const rect = markup('rect', 'rect', box(100, 100, 50, 50));

describe('snap', () => {
  it('prefers a markup vertex within 10 px over Shift 45°', () => {
    const r = snap({ x: 109, y: 100 }, { annotations: [rect], toScreen: identity, previous: { x: 0, y: 0 }, shift: true });
    expect(r).toEqual({ point: { x: 100, y: 100 }, snapPoint: { x: 100, y: 100 }, snapKind: 'markup' });
  });

  it('falls back to Shift 45° beyond 10 px, then to the raw point', () => {
    const far = { x: 80, y: 2 };
    const shifted = snap(far, { annotations: [rect], toScreen: identity, previous: { x: 0, y: 0 }, shift: true });
    expect(shifted.snapKind).toBeNull();
    expect(shifted.point.y).toBeCloseTo(0);
    expect(snap(far, { annotations: [rect], toScreen: identity }).point).toEqual(far);
  });

  it('skips rejected and excluded markups and takes content after vertices', () => {
    const gone = markup('rect', 'rect', box(0, 0, 10, 10), { status: 'rejected' });
    const content = (): ContentCandidate => ({ point: { x: 3, y: 3 }, kind: 'corner', distance: 2 });
    const r = snap({ x: 1, y: 1 }, { annotations: [gone, rect], toScreen: identity, content, excludeId: rect.id });
    expect(r.snapKind).toBe('corner');
  });

  it.each([
    [{ x: 10, y: 1 }, { x: 10.05, y: 0 }],
    [{ x: 10, y: 9 }, { x: 9.51, y: 9.51 }],
    [{ x: -1, y: -10 }, { x: 0, y: -10.05 }],
  ])('constrain45 %o', (to, expected) => {
    const r = constrain45({ x: 0, y: 0 }, to);
    expect(r.x).toBeCloseTo(expected.x, 1);
    expect(r.y).toBeCloseTo(expected.y, 1);
  });

  it.each([
    [{ x: -10, y: -4 }, { x: -10, y: -10 }],
    [{ x: 3, y: -8 }, { x: 8, y: -8 }],
    [{ x: 0, y: 5 }, { x: 5, y: 5 }],
  ])('constrainSquare %o', (to, expected) => {
    expect(constrainSquare({ x: 0, y: 0 }, to)).toEqual(expected);
  });
});

describe('chooseContentSnap', () => {
  const c = (kind: ContentCandidate['kind'], distance: number): ContentCandidate => ({ point: { x: distance, y: 0 }, kind, distance });
  it.each([
    ['intersection 6 px beats edge 1 px', [c('edge', 1), c('intersection', 6)], 'intersection'],
    ['edge 4 px beats intersection 10 px', [c('edge', 4), c('intersection', 10)], 'edge'],
    ['nearest per priority is kept', [c('corner', 7), c('endpoint', 3)], 'endpoint'],
    ['corner beats a slightly nearer edge', [c('corner', 5), c('edge', 2)], 'corner'],
    ['walks down two levels', [c('intersection', 12), c('corner', 6), c('edge', 0)], 'edge'],
  ] as const)('%s', (_name, candidates, kind) => {
    expect(chooseContentSnap(candidates)?.kind).toBe(kind);
  });

  it('returns nothing without candidates', () => {
    expect(chooseContentSnap([])).toBeNull();
  });
});
