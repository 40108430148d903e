// Repeated clicks on one spot walk down through stacked markups, wrapping to the top.

/** The id after `current` in `hits`; the first hit when `current` is not among them. */
export function nextInCycle(hits: readonly string[], current: string | null): string | null {
  if (hits.length === 0) return null;
  const at = current === null ? -1 : hits.indexOf(current);
  return hits[(at + 1) % hits.length]!;
}
