// Replacing a sheet's stored PDF (markups baked in): only through the gate's checked overwrite, so
// a member can never put an unchecked file where others open drawings.
import type { SupabaseClient } from '@supabase/supabase-js';
import { passScanGate } from './scanGate';
import type { SheetRecord } from './sheetRecord';
import { fetchTransport, type UploadTransport } from './uploadTransport';
import { uiText } from '../core/i18n/i18n';

export const noStoragePath = () => uiText('sheets.noStoragePath');

export async function overwriteStoredDrawing(
  client: SupabaseClient,
  sheet: Pick<SheetRecord, 'id' | 'storagePath'>,
  pdfBytes: Uint8Array,
  transport: UploadTransport = fetchTransport,
): Promise<void> {
  if (!sheet.storagePath) throw new Error(noStoragePath());
  const file = new Blob([pdfBytes as Uint8Array<ArrayBuffer>], { type: 'application/pdf' });
  await passScanGate(client, { sheetId: sheet.id, realPath: sheet.storagePath, file, transport, overwrite: true });
}
