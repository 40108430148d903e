// Reading a project's sheets and their stored files.
import type { SupabaseClient } from '@supabase/supabase-js';
import { errorMessage } from '../core/backend/backendClient';
import type { IncomingFile } from '../editor/documents/openDocument';
import { repairPageCount } from './pageCount';
import { editorFileName, mimeOf, toSheetRecord, type SheetRecord, type SheetRow } from './sheetRecord';
import { uiText } from '../core/i18n/i18n';

export const DRAWINGS_BUCKET = 'drawings';

/** The current version of every drawing of a project, oldest first. */
export async function listCurrentSheets(client: SupabaseClient, projectId: string): Promise<SheetRecord[]> {
  const { data, error } = await client.from('sheets').select('*').eq('project_id', projectId).eq('is_current', true).order('created_at', { ascending: true });
  if (error) throw new Error(errorMessage(error, uiText('sheets.listLoadFailed')));
  return (data as SheetRow[]).map(toSheetRecord);
}

/** Every version of one chain, newest first. */
export async function listChainVersions(client: SupabaseClient, projectId: string, sheetNo: string): Promise<SheetRecord[]> {
  const { data, error } = await client.from('sheets').select('*').eq('project_id', projectId).eq('sheet_no', sheetNo).order('version_no', { ascending: false });
  if (error) throw new Error(errorMessage(error, uiText('sheets.versionsLoadFailed')));
  return (data as SheetRow[]).map(toSheetRecord);
}

/** The sheet's stored file as the editor opens it; null when the sheet has no stored file. */
export async function downloadSheetFile(client: SupabaseClient, sheet: SheetRecord): Promise<IncomingFile | null> {
  if (!sheet.storagePath) return null;
  const { data, error } = await client.storage.from(DRAWINGS_BUCKET).download(sheet.storagePath);
  if (error || !data) throw new Error(errorMessage(error, uiText('sheets.downloadFailed')));
  const bytes = new Uint8Array(await data.arrayBuffer());
  // A count the upload could not read is corrected here, in the background (on a copy: the editor may detach the bytes).
  if (sheet.fileType === 'pdf' && sheet.id) void repairPageCount(client, sheet, bytes.slice());
  return { name: editorFileName(sheet), data: bytes, mimeType: mimeOf(sheet.fileType) };
}
