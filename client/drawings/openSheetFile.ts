// A sheet's stored file for opening: the pinned offline copy when there is one (even online, sparing
// a download), else a download; offline without a copy it cannot open.
import type { SupabaseClient } from '@supabase/supabase-js';
import { uiText } from '../core/i18n/i18n';
import type { IncomingFile } from '../editor/documents/openDocument';
import { offlineCache } from '../sync/offline/offlineCache';
import { editorFileName, mimeOf, type SheetRecord } from './sheetRecord';
import { downloadSheetFile } from './sheetService';

/** The file, or null when the sheet has no stored file; throws the download's or the offline text. */
export async function openSheetFile(client: SupabaseClient, sheet: SheetRecord): Promise<IncomingFile | null> {
  const cache = await offlineCache();
  const cached = await cache?.getCachedPdf(sheet.id).catch(() => undefined);
  if (cached) return { name: editorFileName(sheet), data: cached, mimeType: mimeOf(sheet.fileType) };
  if (navigator.onLine === false) throw new Error(uiText('offline.notPinned'));
  const downloaded = await downloadSheetFile(client, sheet);
  // A pin whose file went missing gets it back.
  if (downloaded && cache && (await cache.getPin(sheet.id))) await cache.putCachedPdf(sheet.id, downloaded.data.slice()).catch(() => undefined);
  return downloaded;
}
