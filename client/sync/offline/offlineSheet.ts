// A project sheet's editor bindings through its offline copy: markups load from the copy offline and
// after a flush of the sheet's own offline edits online; saves go to the copy while offline or
// while the version gate holds synchronisation.
import type { SupabaseClient } from '@supabase/supabase-js';
import type { Annotation } from '../../editor/annotations/annotation';
import { isOffline } from '../../core/shell/useOnline';
import type { EditorPersistence } from '../editorPersistence';
import { syncHeld } from '../versionGate/gateState';
import { offlineCache } from './offlineCache';
import { loadOfflineMarkups, rememberOnlineMarkups, saveOfflineMarkups, type OfflineSheet } from './offlineEdits';
import { flushSheet } from './offlineFlush';
import { announceFlush } from './flushRunner';

export function offlineMarkupSource<F>(
  client: SupabaseClient,
  sheet: OfflineSheet,
  online: (file: F) => Promise<readonly Annotation[]>,
): (file: F) => Promise<readonly Annotation[]> {
  return async (file) => {
    const cache = await offlineCache();
    if (!cache) return online(file);
    if (isOffline()) return loadOfflineMarkups(cache, sheet);
    // Offline edits left from before go first, so the load does not replace them.
    if (await cache.getDirty(sheet.sheetId)) {
      const result = await flushSheet(sheet.sheetId, { client, cache, userId: sheet.userId, held: syncHeld });
      announceFlush([result]);
      // Another account's edits are never shown as this user's; the user's own unsent edits are.
      if (result.preserved && result.status !== 'user-mismatch') return loadOfflineMarkups(cache, sheet);
    }
    const loaded = await online(file);
    await rememberOnlineMarkups(cache, sheet, loaded);
    return loaded;
  };
}

/** The persistence with offline saving added; deletions offline are recorded by the next save. */
export function withOfflineSaving(persistence: EditorPersistence, sheet: OfflineSheet): EditorPersistence {
  return {
    ...persistence,
    onPersistOfflineMarkups: async (records, serverSnapshot) => {
      const cache = await offlineCache();
      if (!cache) throw new Error('offline store unavailable');
      await saveOfflineMarkups(cache, sheet, records, serverSnapshot);
    },
    onDeleteMarkups: (annIds) => (isOffline() || syncHeld() ? Promise.resolve(annIds.length) : (persistence.onDeleteMarkups?.(annIds) ?? Promise.resolve(0))),
  };
}
