// Bring to front / send to back: new zOrder values for the moved markups, leaving the others as
// they are.

export interface Ordered {
  id: string;
  zOrder?: number | null;
}

/**
 * `displayed` is the page's list in draw order. Returns the new zOrder per candidate id, or null
 * when the candidates already are the front (or back) of the list and nothing should change.
 */
export function renumberZOrder(displayed: readonly Ordered[], candidateIds: ReadonlySet<string>, direction: 'front' | 'back'): Map<string, number> | null {
  const moving = displayed.filter((a) => candidateIds.has(a.id));
  const others = displayed.filter((a) => !candidateIds.has(a.id));
  const n = moving.length;
  if (n === 0) return null;
  const edge = direction === 'front' ? displayed.slice(displayed.length - n) : displayed.slice(0, n);
  if (edge.every((a) => candidateIds.has(a.id))) return null;
  const z = others.map((a) => (typeof a.zOrder === 'number' ? a.zOrder : 0));
  const result = new Map<string, number>();
  if (direction === 'front') {
    const base = Math.max(0, ...z);
    moving.forEach((a, i) => result.set(a.id, base + 1 + i));
  } else {
    const base = Math.min(0, ...z);
    moving.forEach((a, i) => result.set(a.id, base - n + i));
  }
  return result;
}
