// What the editor shows while a live session runs: its own store plus the foreign markups of the
// overlay. The result is for display only; autosave keeps reading the store.
import type { Annotation } from '../editor/annotations/annotation';

export interface MergeOptions {
  /** The session is joined and the overlay has been loaded from the backend at least once. */
  overlayReady: boolean;
  currentUserId: string | null;
  /** Foreign markups the owner changed locally: the store's copy wins over the overlay's. */
  ownerEdited: ReadonlySet<string>;
  /** The file the overlay's records are shown in. */
  fileId: string;
}

const isForeign = (a: Annotation, userId: string) => Boolean(a.author) && a.author !== userId;

/** Store and overlay merged (unordered); the store itself when there is nothing to merge. */
export function mergeForDisplay(store: readonly Annotation[], overlay: readonly Annotation[], options: MergeOptions): readonly Annotation[] {
  if (overlay.length === 0 && !options.overlayReady) return store;
  // Once the overlay holds the backend's view of foreign markups, stale foreign copies in the store
  // (loaded with the sheet) give way to it — also when it holds none any more: a peer who deleted
  // their last markup must not see it come back from the store.
  const dropForeign = options.overlayReady && options.currentUserId !== null;
  const merged = new Map<string, Annotation>();
  for (const a of store) {
    if (dropForeign && isForeign(a, options.currentUserId!) && !options.ownerEdited.has(a.id)) continue;
    merged.set(a.id, a);
  }
  for (const a of overlay) {
    if (options.ownerEdited.has(a.id)) continue;
    // A peer's record never hides one of this user's own under the same id.
    const held = merged.get(a.id);
    if (held && (options.currentUserId === null || !isForeign(held, options.currentUserId))) continue;
    merged.set(a.id, { ...a, fileId: options.fileId });
  }
  return [...merged.values()];
}

/** The overlay after a live delta: upserts replace same ids, deletes go. */
export function applyDelta(overlay: readonly Annotation[], upserts: readonly Annotation[], deletes: readonly string[]): Annotation[] {
  const gone = new Set([...deletes, ...upserts.map((a) => a.id)]);
  return [...overlay.filter((a) => !gone.has(a.id)), ...upserts.filter((a) => !deletes.includes(a.id))];
}
