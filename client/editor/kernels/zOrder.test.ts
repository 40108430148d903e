import { describe, expect, it } from 'vitest';
import { renumberZOrder } from './zOrder';

const list = (...z: [string, number | null][]) => z.map(([id, zOrder]) => ({ id, zOrder }));

describe('renumberZOrder', () => {
  it.each([
    ['front of zeros', list(['a', 0], ['b', 0], ['c', 0]), ['a'], 'front', { a: 1 }],
    ['back two in their order', list(['a', 0], ['b', 0], ['c', 0]), ['b', 'c'], 'back', { b: -2, c: -1 }],
    ['front above the highest', list(['a', 5], ['b', 2], ['c', 7]), ['a', 'b'], 'front', { a: 8, b: 9 }],
    ['back below the lowest', list(['a', -3], ['b', 2], ['c', 7]), ['c'], 'back', { c: -4 }],
    ['missing zOrder counts as 0', list(['a', null], ['b', null]), ['a'], 'front', { a: 1 }],
  ] as const)('%s', (_name, displayed, ids, direction, expected) => {
    expect(Object.fromEntries(renumberZOrder(displayed, new Set(ids), direction)!)).toEqual(expected);
  });

  it.each([
    ['already at the front', ['b', 'c'], 'front'],
    ['already at the back', ['a'], 'back'],
    ['no candidates displayed', ['x'], 'front'],
  ] as const)('changes nothing when %s', (_name, ids, direction) => {
    expect(renumberZOrder(list(['a', 0], ['b', 0], ['c', 0]), new Set(ids), direction)).toBeNull();
  });
});
