// The offline flush: a sheet's offline edits go to the server in one change set, under the same
// stale-write rule as autosave. A row another member changed since this device's baseline is never
// overwritten blindly: an offline deletion of it is not sent, and when the server drops a stale
// copy the local version is kept as a conflict; either way the losing version stays on the device.
import type { SupabaseClient } from '@supabase/supabase-js';
import { readAllRows } from '../../core/backend/readAllRows';
import { diagnostics } from '../../core/diagnostics/diagnostics';
import { uiText } from '../../core/i18n/i18n';
import type { Annotation } from '../../editor/annotations/annotation';
import { changesSince, snapshotOf, type Snapshot } from '../../editor/annotations/snapshot';
import { withFlushLock } from '../flushLock';
import { isOwnMarkup, rowToAnnotation, type MarkupRow } from '../markupRows';
import { loadSheetMarkups, saveMarkupChanges } from '../markupService';
import type { OfflineCache, SyncConflict } from './offlineCache';

export type FlushStatus = 'not-dirty' | 'user-mismatch' | 'noop' | 'rls-rejected' | 'flushed' | 'error' | 'held';

export interface FlushResult {
  sheetId: string;
  status: FlushStatus;
  preserved?: boolean;
  upserted?: number;
  softDeleted?: number;
  conflicts?: number;
  error?: string;
}

export interface FlushDeps {
  client: SupabaseClient;
  cache: OfflineCache;
  userId: string;
  /** The version gate holds synchronisation: nothing is sent, everything stays queued. */
  held?: () => boolean;
}

const IN_CHUNK = 100;

type ServerRow = MarkupRow & { foreign_edit_at?: string | null };

/** The server's rows (deleted ones too) for these annotation ids. */
async function serverRows(client: SupabaseClient, sheetId: string, annIds: readonly string[]): Promise<Map<string, ServerRow>> {
  const found = new Map<string, ServerRow>();
  for (let start = 0; start < annIds.length; start += IN_CHUNK) {
    const chunk = annIds.slice(start, start + IN_CHUNK);
    const rows = await readAllRows<ServerRow>(
      (from, to) => client.from('markups').select('*').eq('sheet_id', sheetId).in('ann_id', chunk).order('id').range(from, to),
      uiText('sync.checkFailed'),
    );
    for (const row of rows) found.set(row.ann_id, row);
  }
  return found;
}

/** Another member changed the row after the version this device started from. */
function changedSince(row: ServerRow | undefined, baseline: Snapshot, annId: string): boolean {
  if (!row?.foreign_edit_at) return false;
  const at = Date.parse(row.foreign_edit_at);
  return Number.isFinite(at) && at > (baseline.get(annId) ?? 0);
}

const recordOf = (row: ServerRow | undefined): Annotation | null => {
  if (!row || row.deleted_at) return null;
  try {
    return rowToAnnotation(row);
  } catch {
    return null;
  }
};

async function flushLocked(sheetId: string, deps: FlushDeps): Promise<FlushResult> {
  const { client, cache, userId } = deps;
  const marker = await cache.getDirty(sheetId);
  if (!marker) return { sheetId, status: 'not-dirty' };
  if (marker.userId !== userId) return { sheetId, status: 'user-mismatch', preserved: true };
  if (deps.held?.()) return { sheetId, status: 'held', preserved: true };
  const baseline = (await cache.loadBaseline(sheetId)) ?? new Map<string, number>();
  const own = ((await cache.getCachedMarkups(sheetId)) ?? []).filter((a) => isOwnMarkup(a, userId));
  const ownIds = new Set(own.map((a) => a.id));
  const upserts = changesSince(own, baseline).changed;
  const tombstones = [...new Set(await cache.loadTombstones(sheetId))].filter((id) => !ownIds.has(id));
  if (upserts.length === 0 && tombstones.length === 0) {
    await settle(deps, sheetId, null);
    return { sheetId, status: 'noop' };
  }

  const before = await serverRows(client, sheetId, [...upserts.map((a) => a.id), ...tombstones]);
  const now = Date.now();
  const conflicts: SyncConflict[] = [];
  const deletes = tombstones.filter((id) => {
    if (!changedSince(before.get(id), baseline, id)) return true;
    conflicts.push({ annId: id, mine: null, theirs: recordOf(before.get(id)), winner: 'theirs', at: now });
    return false;
  });
  const result = await saveMarkupChanges(client, sheetId, marker.projectId, { changed: upserts, removed: deletes });
  const written = new Set(result.upsertedAnnIds);
  let refused = 0;
  for (const mine of upserts) {
    const changed = changedSince(before.get(mine.id), baseline, mine.id);
    if (written.has(mine.id)) {
      if (changed) conflicts.push({ annId: mine.id, mine, theirs: recordOf(before.get(mine.id)), winner: 'mine', at: now });
    } else if (changed) {
      conflicts.push({ annId: mine.id, mine, theirs: recordOf(before.get(mine.id)), winner: 'theirs', at: now });
    } else {
      refused += 1;
    }
  }
  await cache.addConflicts(sheetId, conflicts);
  if (conflicts.length > 0) diagnostics().warn('sync', 'offline edits met newer changes; both versions kept', { sheet: sheetId, conflicts });
  if (refused > 0) {
    // The server refused rows without anyone else's change: the edits stay queued for a later attempt.
    return { sheetId, status: 'rls-rejected', preserved: true, upserted: result.upserted, softDeleted: result.softDeleted };
  }
  await settle(deps, sheetId, await loadSheetMarkups(client, sheetId));
  return { sheetId, status: 'flushed', upserted: result.upserted, softDeleted: result.softDeleted, conflicts: conflicts.length };
}

/**
 * After a flush the offline copy follows the server: a pinned sheet keeps the reloaded markups and
 * a fresh baseline, an unpinned one drops what it kept only for the flush.
 */
async function settle(deps: FlushDeps, sheetId: string, reloaded: readonly Annotation[] | null): Promise<void> {
  const { cache, userId } = deps;
  const pinned = (await cache.getPin(sheetId)) !== null;
  if (reloaded && pinned) {
    await cache.cacheMarkupsIfPinned(sheetId, reloaded);
    await cache.saveBaseline(sheetId, snapshotOf(reloaded.filter((a) => isOwnMarkup(a, userId))));
  }
  if (!pinned) {
    await Promise.all([cache.store.delete(`mk:${sheetId}`), cache.store.delete(`base:${sheetId}`)]).catch(() => undefined);
  }
  await cache.clearSyncState(sheetId);
}

/** One sheet inside its flush lock; a thrown error keeps everything for a later attempt. */
export async function flushSheet(sheetId: string, deps: FlushDeps): Promise<FlushResult> {
  try {
    return await withFlushLock(sheetId, () => flushLocked(sheetId, deps));
  } catch (error) {
    return { sheetId, status: 'error', preserved: true, error: error instanceof Error ? error.message : String(error) };
  }
}

/** Every dirty sheet (or the given ones), in parallel. */
export async function flushAll(deps: FlushDeps, sheetIds?: readonly string[]): Promise<FlushResult[]> {
  const ids = sheetIds ?? (await deps.cache.listDirty()).map((m) => m.sheetId);
  const results = await Promise.all(ids.map((id) => flushSheet(id, deps)));
  if (results.length > 0) diagnostics().info('sync', 'offline edits flushed', { results });
  return results;
}

/** The one message after a flush, or null when there is nothing to tell. */
export function flushSummary(results: readonly FlushResult[]): string | null {
  const preserved = results.filter((r) => r.preserved && r.status !== 'held');
  if (preserved.some((r) => r.status === 'user-mismatch')) return uiText('offline.keptOtherAccount');
  if (preserved.length > 0) return uiText('offline.keptForRetry', { n: preserved.length });
  const conflicts = results.reduce((sum, r) => sum + (r.conflicts ?? 0), 0);
  if (conflicts > 0) return uiText('offline.conflictsKept', { n: conflicts });
  return null;
}
