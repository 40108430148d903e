// A sheet's stored file for opening: the pinned offline copy when there is one (even online, sparing
// a download), else a download; offline without a copy it cannot open.
import type { SupabaseClient } from '@supabase/supabase-js';
import { uiText } from '../core/i18n/i18n';
import { isOffline } from '../core/shell/useOnline';
import type { IncomingFile } from '../editor/documents/openDocument';
import { offlineCache } from '../sync/offline/offlineCache';
import { editorFileName, mimeOf, type SheetRecord } from './sheetRecord';
import { downloadSheetFile } from './sheetService';

/**
 * The file (null when the sheet has no stored file), and whether it must open read-only: offline,
 * a copy whose markups were never cached can be viewed but not edited, since its edits would have
 * no baseline to be sent against. Throws the download's or the offline text.
 */
export async function openSheetFile(client: SupabaseClient, sheet: SheetRecord): Promise<{ file: IncomingFile | null; offlineReadOnly: boolean }> {
  const cache = await offlineCache();
  const cached = await cache?.getCachedPdf(sheet.id).catch(() => undefined);
  if (cache && cached) {
    const offlineReadOnly = isOffline() && !(await cache.isPinComplete(sheet.id).catch(() => false));
    return { file: { name: editorFileName(sheet), data: cached, mimeType: mimeOf(sheet.fileType) }, offlineReadOnly };
  }
  if (isOffline()) throw new Error(uiText('offline.notPinned'));
  const downloaded = await downloadSheetFile(client, sheet);
  // A pin whose file went missing gets it back.
  if (downloaded && cache && (await cache.getPin(sheet.id))) await cache.putCachedPdf(sheet.id, downloaded.data.slice()).catch(() => undefined);
  return { file: downloaded, offlineReadOnly: false };
}
