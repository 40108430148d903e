// Pinning a sheet: its record, file and markups go into the offline copy. The pin record is
// written pending first and complete (or error) last; a failure leaves no blob behind.
import type { Annotation } from '../../editor/annotations/annotation';
import { snapshotOf } from '../../editor/annotations/snapshot';
import { isOwnMarkup } from '../markupRows';
import { uiText } from '../../core/i18n/i18n';
import type { OfflineCache, PinRecord } from './offlineCache';

export interface PinnableSheet {
  id: string;
  code: string;
  name: string;
}

export interface PinSources {
  /** The sheet's file bytes, or null when it has none. */
  downloadFile(): Promise<Uint8Array | null>;
  loadMarkups(): Promise<readonly Annotation[]>;
  /** The sheet record kept for opening offline. */
  meta: unknown;
}

/** Resolves to the final record in every case (status "complete" or "error"). */
export async function pinSheet(
  cache: OfflineCache,
  sheet: PinnableSheet,
  project: { id: string; name: string },
  userId: string,
  sources: PinSources,
): Promise<PinRecord> {
  const pending: PinRecord = {
    schema: 1,
    sheetId: sheet.id,
    projectId: project.id,
    projectName: project.name,
    code: sheet.code,
    name: sheet.name,
    pdfBytes: 0,
    markupCount: 0,
    pinnedAt: Date.now(),
    status: 'pending',
  };
  await cache.writePin(pending);
  try {
    await cache.setCachedSheetMeta(sheet.id, sources.meta);
    const bytes = await sources.downloadFile();
    if (!bytes) throw new Error(uiText('offline.noFile'));
    await cache.putCachedPdf(sheet.id, bytes);
    let markups: readonly Annotation[] = [];
    let markupsCached = true;
    try {
      markups = await sources.loadMarkups();
    } catch {
      markupsCached = false;
    }
    await cache.setCachedMarkups(sheet.id, markups);
    // Every complete pin keeps a baseline, so that a deletion made offline becomes a tombstone.
    if (markupsCached) await cache.saveBaseline(sheet.id, snapshotOf(markups.filter((a) => isOwnMarkup(a, userId))));
    const complete: PinRecord = { ...pending, pdfBytes: bytes.byteLength, markupCount: markups.length, markupsCached, status: 'complete' };
    await cache.writePin(complete);
    void cache.store.requestPersistent();
    return complete;
  } catch (error) {
    await cache.deleteCachedPdf(sheet.id).catch(() => undefined);
    const failed: PinRecord = { ...pending, status: 'error', error: error instanceof Error ? error.message : String(error) };
    await cache.writePin(failed).catch(() => undefined);
    return failed;
  }
}
