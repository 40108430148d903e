import { describe, expect, it } from 'vitest';
import { markup } from '../kernels/testAnnotations';
import { relayerPlan } from './relayerMarkups';
import {
  activeLayerOf,
  addLayerPlan,
  automaticColour,
  displayedLayers,
  layerSets,
  nameHash,
  parseStoredLayers,
  patchLayer,
  removeLayerPlan,
  renameLayerPlan,
  reorderLayers,
  type Layer,
} from './layerModel';

let ids = 0;
const newId = () => `id${++ids}`;
const layer = (name: string, order: number, extra: Partial<Layer> = {}): Layer => ({
  id: `L-${name}`,
  name,
  color: '#475569',
  visible: true,
  locked: false,
  order,
  ...extra,
});

describe('stored layers', () => {
  it.each([
    ['nothing stored', null, ['기본']],
    ['not a list', { name: 'x' }, ['기본']],
    ['an empty list', [], ['기본']],
    ['only unusable entries', [{ name: '  ' }, 3, null], ['기본']],
    [
      'a list without the base layer gets it in front',
      [
        { name: '배관', order: 0 },
        { name: '전기', order: 1 },
      ],
      ['기본', '배관', '전기'],
    ],
    ['sorted by order, missing order = position', [{ name: '기본', order: 5 }, { name: 'B' }, { name: 'C', order: 0 }], ['C', 'B', '기본']],
    ['a repeated name keeps its first entry', [{ name: '기본' }, { name: 'A', color: '#DC2626' }, { name: 'A' }], ['기본', 'A']],
  ])('%s', (_case, value, names) => {
    expect(parseStoredLayers(value, newId).map((l) => l.name)).toEqual(names);
  });

  it('fills missing members with defaults and renumbers', () => {
    const [a, b] = parseStoredLayers(
      [
        { name: '기본', id: 'b', visible: 0, locked: 'yes' },
        { name: '구조', color: 'red', visible: false, locked: true, order: 9 },
      ],
      newId,
    );
    expect(a).toEqual({ id: 'b', name: '기본', color: '#475569', visible: true, locked: false, order: 0 });
    expect(b).toMatchObject({ name: '구조', color: '#475569', visible: false, locked: true, order: 1 });
    expect(b!.id).toMatch(/^id\d+$/);
  });
});

describe('displayed layers', () => {
  it('appends automatic layers for unstored names, sorted by name, with colours stable across starts', () => {
    const shown = displayedLayers([layer('기본', 0), layer('구조', 1)], ['배관', '구조', '가설', '', '배관']);
    expect(shown.map((l) => [l.id, l.name, l.order])).toEqual([
      ['L-기본', '기본', 0],
      ['L-구조', '구조', 1],
      ['auto_가설', '가설', 2],
      ['auto_배관', '배관', 3],
    ]);
    expect(shown[3]!.color).toBe(automaticColour('배관'));
    // h = h × 31 + code unit, 32-bit wrap, absolute value; the palette entry at h mod 12.
    expect(nameHash('ab')).toBe(97 * 31 + 98);
    expect(nameHash('배관배관배관배관')).toBeGreaterThanOrEqual(0);
    expect(automaticColour('ab')).toBe(
      ['#2563EB', '#DC2626', '#D97706', '#0D9488', '#DB2777', '#4F46E5', '#65A30D', '#0891B2', '#E11D48', '#92400E', '#475569', '#C026D3'][(97 * 31 + 98) % 12],
    );
  });

  it('derives hidden, locked, colours and counts by name; the active layer falls back to the base layer', () => {
    const shown = displayedLayers([layer('기본', 0), layer('A', 1, { visible: false }), layer('B', 2, { locked: true, color: '#DC2626' })], []);
    const sets = layerSets(shown, [{ layer: 'A' }, { layer: null }, { layer: '  ' }, { layer: ' A ' }]);
    expect([...sets.hidden]).toEqual(['A']);
    expect([...sets.locked]).toEqual(['B']);
    expect(sets.colours.get('B')).toBe('#DC2626');
    expect(Object.fromEntries(sets.counts)).toEqual({ A: 2, 기본: 2 });
    expect(activeLayerOf(shown, 'gone')?.name).toBe('기본');
    expect(activeLayerOf(shown, 'L-B')?.name).toBe('B');
  });
});

describe('layer operations', () => {
  const stored = [layer('기본', 0), layer('구조', 1)];
  const shown = displayedLayers(stored, ['배관', '레이어 3']);

  it.each([
    ['a new name', '전기', '전기', 3],
    ['a blank name takes the first unused "레이어 <n>" from stored count + 1', '  ', '레이어 4', 3],
    ['an automatic layer is stored', '배관', '배관', 3],
  ])('add: %s', (_case, name, expectedName, length) => {
    const plan = addLayerPlan(stored, shown, name, newId)!;
    expect(plan.name).toBe(expectedName);
    expect(plan.stored).toHaveLength(length);
    expect(plan.stored.at(-1)).toMatchObject({ name: expectedName, order: 2, visible: true, locked: false });
  });

  it('add: a new layer takes the palette colour of the stored count; a stored name changes nothing', () => {
    expect(addLayerPlan(stored, shown, 'X', newId)!.stored.at(-1)!.color).toBe('#D97706');
    expect(addLayerPlan(stored, shown, '구조', newId)).toBeNull();
  });

  it('add: with only "기본" stored and "레이어 2" in use, a blank name gives "레이어 3"', () => {
    const only = [layer('기본', 0)];
    expect(addLayerPlan(only, displayedLayers(only, ['레이어 2']), '', newId)!.name).toBe('레이어 3');
  });

  it.each([
    ['blank', 'L-구조', '  '],
    ['unchanged', 'L-구조', ' 구조 '],
    ['the name of another layer', 'L-구조', '배관'],
    ['the base layer', 'L-기본', '바탕'],
  ])('rename ignores %s', (_case, id, name) => {
    expect(renameLayerPlan(stored, shown, id, name)).toBeNull();
  });

  it('renames a stored layer in place and stores an automatic one under its id', () => {
    expect(renameLayerPlan(stored, shown, 'L-구조', ' 골조 ')).toMatchObject({
      from: '구조',
      to: '골조',
      stored: [{ name: '기본' }, { name: '골조', id: 'L-구조' }],
    });
    const plan = renameLayerPlan(stored, shown, 'auto_배관', '설비')!;
    expect(plan.stored.at(-1)).toMatchObject({ id: 'auto_배관', name: '설비', order: 2 });
  });

  it('removes any layer but the base layer', () => {
    expect(removeLayerPlan(stored, shown, 'L-기본')).toBeNull();
    expect(removeLayerPlan(stored, shown, 'L-구조')).toEqual({ stored: [layer('기본', 0)], name: '구조' });
  });

  it('hiding an automatic layer stores it; a bad colour is refused', () => {
    expect(patchLayer(stored, shown, 'auto_배관', { visible: false })!.at(-1)).toMatchObject({ name: '배관', visible: false, id: 'auto_배관' });
    expect(patchLayer(stored, shown, 'L-구조', { color: 'red' })).toBeNull();
  });

  it.each([
    ['to the front', 'auto_배관', 0, ['배관', '기본', '구조', '레이어 3']],
    ['clamped past the end', 'L-기본', 99, ['구조', '레이어 3', '배관', '기본']],
  ])('reorders %s and stores the whole list', (_case, id, index, names) => {
    const next = reorderLayers(shown, id, index)!;
    expect(next.map((l) => l.name)).toEqual(names);
    expect(next.map((l) => l.order)).toEqual([0, 1, 2, 3]);
  });
});

describe('layer rename across markups', () => {
  const mine = markup('rect', 'rect', [], { id: 'mine', layer: '배관' });
  const theirs = markup('rect', 'rect', [], { id: 'theirs', layer: '배관', author: 'other' });
  const elsewhere = markup('rect', 'rect', [], { id: 'elsewhere', layer: '구조', author: 'other' });

  it.each([
    ['an editor with only own markups in the layer', [mine, elsewhere], 'editor', { kind: 'ok', ids: ['mine'] }],
    ['an editor when another member has markups in it', [mine, theirs], 'editor', { kind: 'foreign', count: 1 }],
    ['the owner, who may change every markup', [mine, theirs], 'owner', { kind: 'ok', ids: ['mine', 'theirs'] }],
  ] as const)('%s', (_case, shown, role, expected) => {
    expect(relayerPlan(shown, '배관', { userId: 'me', role })).toEqual(expected);
  });
});
