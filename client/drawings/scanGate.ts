// The "upload-scan" gate every drawing file passes: authorize, PUT into quarantine, promote. With
// `overwrite` the same steps replace the checked file of an existing PDF sheet.
import type { SupabaseClient } from '@supabase/supabase-js';
import { uploadFailureMessage, type ProgressListener, type UploadTransport } from './uploadTransport';
import { uiText } from '../core/i18n/i18n';

export const notAuthorized = () => uiText('uploads.notAuthorized');
export const scanRefused = () => uiText('uploads.scanRefused');

export interface GateUpload {
  sheetId: string;
  realPath: string;
  file: Blob;
  transport: UploadTransport;
  onProgress?: ProgressListener;
  overwrite?: boolean;
}

async function invokeScan(client: SupabaseClient, body: Record<string, unknown>): Promise<Record<string, unknown> | null> {
  const { data, error } = await client.functions.invoke('upload-scan', { body });
  if (error || !data || typeof data !== 'object') return null;
  return data as Record<string, unknown>;
}

/** Sends the file through the gate; rejects with the user's message when any step refuses. */
export async function passScanGate(client: SupabaseClient, upload: GateUpload): Promise<void> {
  const target = { sheet_id: upload.sheetId, real_path: upload.realPath, ...(upload.overwrite ? { overwrite: true } : {}) };
  const granted = await invokeScan(client, { action: 'authorize', ...target });
  if (typeof granted?.signedUrl !== 'string' || typeof granted.quarantine_path !== 'string') throw new Error(notAuthorized());
  const form = new FormData();
  form.append('cacheControl', '3600');
  form.append('', upload.file);
  const sent = await upload.transport(granted.signedUrl, form, (p) => upload.onProgress?.(p));
  if (sent.status < 200 || sent.status > 299) throw new Error(uploadFailureMessage(sent.status, sent.body));
  upload.onProgress?.(100);
  const promoted = await invokeScan(client, { action: 'promote', ...target });
  if (promoted?.status !== 'clean') throw new Error(scanRefused());
}
