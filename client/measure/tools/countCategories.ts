// The count categories of an editor view: an ordered list with one active entry.
import type { CountCategory } from './measureToolHost';
import { MEASURE_PALETTE, paletteByStroke } from './palette';

export interface CountCategories {
  list: readonly CountCategory[];
  active: string;
}

export const INITIAL_COUNT_CATEGORIES: CountCategories = {
  list: [
    { name: '기둥', colorId: 'blue' },
    { name: '조명', colorId: 'amber' },
  ],
  active: '기둥',
};

export function activeCategory(state: CountCategories): CountCategory {
  return state.list.find((c) => c.name === state.active) ?? state.list[0] ?? { name: '카운트', colorId: 'blue' };
}

/**
 * Adds a trimmed name and makes it active; an existing name is only activated. A new category takes
 * the first palette colour no category uses, else the next one round the palette.
 */
export function addCategory(state: CountCategories, rawName: string): CountCategories {
  const name = rawName.trim();
  if (!name) return state;
  if (state.list.some((c) => c.name === name)) return { ...state, active: name };
  const used = new Set(state.list.map((c) => c.colorId));
  const free = MEASURE_PALETTE.find((entry) => !used.has(entry.id));
  const colorId = (free ?? MEASURE_PALETTE[state.list.length % MEASURE_PALETTE.length]!).id;
  return { list: [...state.list, { name, colorId }], active: name };
}

/** Only palette strokes are accepted; markers already placed keep their colour. */
export function setCategoryColour(state: CountCategories, name: string, colour: string): CountCategories {
  const entry = paletteByStroke(colour);
  if (!entry) return state;
  return { ...state, list: state.list.map((c) => (c.name === name ? { ...c, colorId: entry.id } : c)) };
}

/** A tool-chest count tool's category: made with the given colour when missing, and made active. */
export function ensureCategory(state: CountCategories, rawName: string, colorId: string): CountCategories {
  const name = rawName.trim();
  if (!name) return state;
  if (state.list.some((c) => c.name === name)) return { ...state, active: name };
  return { list: [...state.list, { name, colorId }], active: name };
}
