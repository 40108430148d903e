// Settling a conflict the offline flush kept: the user either leaves the server's version as it is
// or puts the other version back. Putting a version back is a fresh edit (a new updatedAt), so the
// server's stale-write rule accepts it; a kept deletion is applied by annotation id.
import type { SupabaseClient } from '@supabase/supabase-js';
import type { Annotation } from '../../editor/annotations/annotation';
import { snapshotOf } from '../../editor/annotations/snapshot';
import { withFlushLock } from '../flushLock';
import { isOwnMarkup } from '../markupRows';
import { loadSheetMarkups, saveMarkupChanges } from '../markupService';
import type { OfflineCache, SyncConflict } from './offlineCache';

/** The version the server does not hold now: the one the user may put back. */
export function losingVersion(conflict: SyncConflict): Annotation | null {
  return conflict.winner === 'mine' ? conflict.theirs : conflict.mine;
}

export interface ConflictTarget {
  client: SupabaseClient;
  cache: OfflineCache;
  sheetId: string;
  projectId: string;
  userId: string;
}

/** Writes the losing version (or its deletion) to the server, then forgets the conflict. */
export async function restoreLosingVersion(target: ConflictTarget, conflict: SyncConflict, now = new Date()): Promise<void> {
  const { client, cache, sheetId, projectId, userId } = target;
  await withFlushLock(sheetId, async () => {
    const version = losingVersion(conflict);
    await saveMarkupChanges(
      client,
      sheetId,
      projectId,
      version ? { changed: [{ ...version, updatedAt: now.toISOString() }], removed: [] } : { changed: [], removed: [conflict.annId] },
    );
    // A pinned copy follows the server, so the next offline session starts from what was chosen.
    if (await cache.getPin(sheetId)) {
      const reloaded = await loadSheetMarkups(client, sheetId);
      await cache.cacheMarkupsIfPinned(sheetId, reloaded);
      if (!(await cache.getDirty(sheetId))) await cache.saveBaseline(sheetId, snapshotOf(reloaded.filter((a) => isOwnMarkup(a, userId))));
    }
  });
  await cache.removeConflict(sheetId, conflict.annId, conflict.at);
}

/** Leaves the server's version as it is. */
export function keepServerVersion(cache: OfflineCache, sheetId: string, conflict: SyncConflict): Promise<void> {
  return cache.removeConflict(sheetId, conflict.annId, conflict.at);
}
