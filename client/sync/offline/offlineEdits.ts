// Loading and saving a sheet's markups through its offline copy: offline the cached list is the
// sheet's markups, and autosave writes the user's own markups there (with tombstones for what was
// deleted and a dirty marker) until the flush sends them. An open sheet without a pin keeps its
// offline edits the same way, against the baseline of what the editor last saw on the server.
import type { Annotation } from '../../editor/annotations/annotation';
import { snapshotOf, type Snapshot } from '../../editor/annotations/snapshot';
import { isOwnMarkup } from '../markupRows';
import type { OfflineCache } from './offlineCache';

export interface OfflineSheet {
  sheetId: string;
  projectId: string;
  userId: string;
}

/**
 * The cached markups (empty when none). A complete pin without a baseline gets one from the own
 * markups among them, so deletions from here on are recorded.
 */
export async function loadOfflineMarkups(cache: OfflineCache, { sheetId, userId }: OfflineSheet): Promise<Annotation[]> {
  const cached = (await cache.getCachedMarkups(sheetId)) ?? [];
  if ((await cache.isPinComplete(sheetId)) && !(await cache.loadBaseline(sheetId))) {
    await cache.saveBaseline(sheetId, snapshotOf(cached.filter((a) => isOwnMarkup(a, userId))));
  }
  return cached;
}

/** Markups just loaded online: the pin's copy and its baseline follow the server. */
export async function rememberOnlineMarkups(cache: OfflineCache, { sheetId, userId }: OfflineSheet, loaded: readonly Annotation[]): Promise<void> {
  // Unsent offline edits (another account's, or ones the server refused) keep their copy and baseline.
  if (!(await cache.getPin(sheetId)) || (await cache.getDirty(sheetId))) return;
  await cache.cacheMarkupsIfPinned(sheetId, loaded);
  await cache.saveBaseline(sheetId, snapshotOf(loaded.filter((a) => isOwnMarkup(a, userId))));
}

/**
 * Keeps the own markups of an offline (or held) save. `serverSnapshot` is what the editor last
 * knew to be on the server; it becomes the baseline when the sheet has none yet.
 */
export async function saveOfflineMarkups(cache: OfflineCache, sheet: OfflineSheet, own: readonly Annotation[], serverSnapshot: Snapshot): Promise<void> {
  const { sheetId, projectId, userId } = sheet;
  let baseline = await cache.loadBaseline(sheetId);
  if (!baseline) {
    baseline = serverSnapshot;
    await cache.saveBaseline(sheetId, baseline);
  }
  const kept = new Set(own.map((a) => a.id));
  const tombstones = [...baseline.keys()].filter((id) => !kept.has(id));
  const foreign = ((await cache.getCachedMarkups(sheetId)) ?? []).filter((a) => !isOwnMarkup(a, userId));
  const markups = [...foreign, ...own];
  if (await cache.getPin(sheetId)) await cache.cacheMarkupsIfPinned(sheetId, markups);
  else await cache.setCachedMarkups(sheetId, markups);
  await cache.saveTombstones(sheetId, tombstones);
  // Last: a marker only ever points at edits that are fully written.
  await cache.markDirty(sheetId, projectId, userId);
}
