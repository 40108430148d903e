import { describe, expect, it } from 'vitest';
import type { Annotation } from '../annotations/annotation';
import { MarkupIndex, type Reach } from './markupIndex';
import { changedMarkups } from './pageTiles';

function markup(id: string, points: { x: number; y: number }[], label: string | null = null): Annotation {
  return { id, type: 'rect', geometry: { type: 'rect', points }, style: {}, label } as unknown as Annotation;
}

const box = (x: number, y: number, size = 10) => [
  { x, y },
  { x: x + size, y: y + size },
];
const NEAR: Reach = { left: 5, top: 5, right: 5, bottom: 5 };

describe('markup index', () => {
  // Markups 0…3 in drawing order; 'label' reaches 300 px to its right.
  const list = [
    markup('a', box(0, 0)),
    markup('far', box(5000, 5000)),
    markup('label', box(100, 100), 'long label'),
    markup('b', box(2, 2)),
    markup('huge', box(-1e9, -1e9, 2e9)),
    markup('empty', []),
  ];
  const index = new MarkupIndex(list, (a) => (a.label ? { ...NEAR, right: 300 } : NEAR));
  const ids = ([x, y, width, height]: readonly number[], zoom: number) => index.query({ x: x!, y: y!, width: width!, height: height! }, zoom).map((a) => a.id);

  it.each([
    // view (screen pixels from the page corner), zoom, found in drawing order
    [[0, 0, 50, 50], 1, ['a', 'b', 'huge']],
    [[0, 0, 50, 50], 0.01, ['a', 'far', 'label', 'b', 'huge']],
    [[18, 18, 10, 10], 1, ['huge']],
    [[300, 100, 50, 20], 1, ['label', 'huge']],
    [[420, 100, 50, 20], 1, ['huge']],
    // Boxes scale with the zoom, reaches do not: b ends at 24 + 5, a at 20 + 5.
    [[26, 26, 10, 10], 2, ['b', 'huge']],
    [[10_000, 10_000, 50, 50], 2, ['far', 'huge']],
  ] as const)('in %j at zoom %d finds %j', (view, zoom, expected) => {
    expect(ids(view, zoom)).toEqual(expected);
  });

  it('leaves out markups without points', () => {
    expect(index.size).toBe(5);
  });
});

describe('changed markups', () => {
  const [a, b, c] = [markup('a', box(0, 0)), markup('b', box(1, 1)), markup('c', box(2, 2))] as const;
  const b2 = { ...b };

  it.each([
    ['nothing', [a, b, c], [a, b, c], []],
    ['a replaced record, old and new', [a, b, c], [a, b2, c], [b2, b]],
    ['an added and a removed one', [a, b], [b, c], [c, a]],
    ['an order that moved', [a, b, c], [b, a, c], null],
  ] as const)('%s', (_, before, next, expected) => {
    expect(changedMarkups(before, next)).toEqual(expected);
  });
});
