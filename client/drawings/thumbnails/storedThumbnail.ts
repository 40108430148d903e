// After an upload: a thumbnail stored beside the drawing ("<project>/thumb_<sheet>.jpg") for
// project covers. DXF drawings get a CAD render; IFC models none. Failures are only logged.
import type { SupabaseClient } from '@supabase/supabase-js';
import { diagnostics } from '../../core/diagnostics/diagnostics';
import type { SheetRecord } from '../sheetRecord';
import { DRAWINGS_BUCKET } from '../sheetService';
import { renderCadThumbnail } from './cadThumbnail';
import { sheetThumbnail } from './sheetThumbnails';
import { uiText } from '../../core/i18n/i18n';

export const CAD_THUMBNAIL_MAX_PX = 1600;

export function storedThumbnailPath(sheet: Pick<SheetRecord, 'id' | 'projectId'>): string {
  return `${sheet.projectId}/thumb_${sheet.id}.jpg`;
}

function dataUrlBlob(url: string): Blob {
  const match = /^data:([^;,]+);base64,(.*)$/.exec(url);
  if (!match) throw new Error(uiText('sheets.thumbnailUnreadable'));
  const binary = atob(match[2]!);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return new Blob([bytes], { type: match[1] });
}

async function cadThumbnail(client: SupabaseClient, path: string): Promise<string> {
  const { data, error } = await client.storage.from(DRAWINGS_BUCKET).download(path);
  if (error || !data) throw new Error(error?.message ?? uiText('sheets.downloadFailed'));
  return renderCadThumbnail(new Uint8Array(await data.arrayBuffer()), CAD_THUMBNAIL_MAX_PX);
}

export async function storeSheetThumbnail(client: SupabaseClient, sheet: SheetRecord): Promise<void> {
  if (sheet.fileType === 'ifc' || !sheet.storagePath) return;
  try {
    const url = sheet.fileType === 'dxf' ? await cadThumbnail(client, sheet.storagePath) : await sheetThumbnail(client, sheet);
    if (!url) return;
    const path = storedThumbnailPath(sheet);
    // Sent with the image's real type: the server checks the bytes against it.
    const blob = dataUrlBlob(url);
    const stored = await client.storage.from(DRAWINGS_BUCKET).upload(path, blob, { upsert: true, contentType: blob.type });
    if (stored.error) throw new Error(stored.error.message);
    const linked = await client.from('sheets').update({ thumbnail_path: path }).eq('id', sheet.id);
    if (linked.error) throw new Error(linked.error.message);
  } catch (error) {
    diagnostics().warn('thumbnail', '[storedThumbnail] 저장 썸네일을 만들지 못했습니다', { sheet: sheet.id, error: String(error) });
  }
}
