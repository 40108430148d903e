import { describe, expect, it } from 'vitest';
import type { Annotation } from '../editor/annotations/annotation';
import { rectMarkup } from '../test/annotations';
import { applyDelta, mergeForDisplay } from './overlayMerge';

const mk = (id: string, author: string | null, updatedAt = '2026-01-01T00:00:00Z'): Annotation => rectMarkup(id, { author, createdAt: updatedAt, updatedAt });

const base = { overlayReady: true, currentUserId: 'me', ownerEdited: new Set<string>(), fileId: 'f1' };
const ids = (list: readonly Annotation[]) => list.map((a) => a.id).sort();

describe('merging the overlay into what the editor shows', () => {
  const store = [mk('mine', 'me'), mk('legacy', null), mk('stale-b', 'b'), mk('edited-b', 'b')];

  it('shows the store alone when nothing is live', () => {
    expect(mergeForDisplay(store, [], { ...base, overlayReady: false })).toBe(store);
  });

  it('replaces stale foreign store copies with the overlay, keeping own and owner-edited records', () => {
    const overlay = [mk('fresh-b', 'b'), mk('edited-b', 'b', '2026-02-01T00:00:00Z')];
    const shown = mergeForDisplay(store, overlay, { ...base, ownerEdited: new Set(['edited-b']) });
    expect(ids(shown)).toEqual(['edited-b', 'fresh-b', 'legacy', 'mine']);
    // The owner's local copy wins over the peer's version.
    expect(shown.find((a) => a.id === 'edited-b')?.updatedAt).toBe('2026-01-01T00:00:00Z');
    expect(shown.find((a) => a.id === 'fresh-b')?.fileId).toBe('f1');
  });

  it('never lets a peer’s record hide one of the user’s own under the same id', () => {
    const shown = mergeForDisplay(store, [{ ...mk('mine', 'b'), label: 'forged' }], base);
    expect(shown.find((a) => a.id === 'mine')?.author).toBe('me');
  });

  it('drops a peer’s deleted markup once the loaded overlay holds none of theirs', () => {
    expect(ids(mergeForDisplay(store, [], { ...base, ownerEdited: new Set(['edited-b']) }))).toEqual(['edited-b', 'legacy', 'mine']);
  });

  it('keeps foreign store records while the overlay has not been loaded', () => {
    expect(ids(mergeForDisplay(store, [mk('fresh-b', 'b')], { ...base, overlayReady: false }))).toEqual([...ids(store), 'fresh-b'].sort());
  });
});

describe('a live delta on the overlay', () => {
  it('replaces upserted ids and removes deleted ones', () => {
    const next = applyDelta([mk('a', 'b'), mk('c', 'b')], [mk('a', 'b', '2026-03-01T00:00:00Z'), mk('d', 'b')], ['c']);
    expect(next.map((a) => [a.id, a.updatedAt])).toEqual([
      ['a', '2026-03-01T00:00:00Z'],
      ['d', '2026-01-01T00:00:00Z'],
    ]);
  });
});
