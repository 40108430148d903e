import { describe, expect, it } from 'vitest';
import { INITIAL_COUNT_CATEGORIES, addCategory, setCategoryColour } from './countCategories';

describe('count categories', () => {
  it('a new name takes the first unused palette colour and becomes active; an existing one is only activated', () => {
    const added = addCategory(INITIAL_COUNT_CATEGORIES, '  창호 ');
    expect(added.list.at(-1)).toEqual({ name: '창호', colorId: 'red' });
    expect(added.active).toBe('창호');
    const again = addCategory(added, '조명');
    expect(again.list).toHaveLength(3);
    expect(again.active).toBe('조명');
    expect(addCategory(added, '   ')).toBe(added);
  });

  it('when every colour is taken the next one goes round the palette', () => {
    let state = INITIAL_COUNT_CATEGORIES;
    for (let i = 0; i < 10; i++) state = addCategory(state, `분류${i}`);
    expect(new Set(state.list.map((c) => c.colorId)).size).toBe(12);
    state = addCategory(state, '열셋째');
    expect(state.list.at(-1)!.colorId).toBe('blue');
  });

  it('accepts only palette strokes as colours, in any letter case', () => {
    expect(setCategoryColour(INITIAL_COUNT_CATEGORIES, '기둥', '#0d9488').list[0]!.colorId).toBe('teal');
    expect(setCategoryColour(INITIAL_COUNT_CATEGORIES, '기둥', '#123456')).toBe(INITIAL_COUNT_CATEGORIES);
  });
});
