import { describe, expect, it } from 'vitest';
import { constrain45, constrainSquare, snap, type ContentCandidate } from './snap';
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
    [
      { x: 10, y: 1 },
      { x: 10.05, y: 0 },
    ],
    [
      { x: 10, y: 9 },
      { x: 9.51, y: 9.51 },
    ],
    [
      { x: -1, y: -10 },
      { x: 0, y: -10.05 },
    ],
  ])('constrain45 %o', (to, expected) => {
    const r = constrain45({ x: 0, y: 0 }, to);
    expect(r.x).toBeCloseTo(expected.x, 1);
    expect(r.y).toBeCloseTo(expected.y, 1);
  });

  it.each([
    [
      { x: -10, y: -4 },
      { x: -10, y: -10 },
    ],
    [
      { x: 3, y: -8 },
      { x: 8, y: -8 },
    ],
    [
      { x: 0, y: 5 },
      { x: 5, y: 5 },
    ],
  ])('constrainSquare %o', (to, expected) => {
    expect(constrainSquare({ x: 0, y: 0 }, to)).toEqual(expected);
  });
});
