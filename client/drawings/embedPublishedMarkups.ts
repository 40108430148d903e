// After a PDF version is published: its published markups are drawn into the stored file, so the
// drawing downloaded or shared outside the editor shows them.
import type { SupabaseClient } from '@supabase/supabase-js';
import { errorMessage } from '../core/backend/backendClient';
import type { ReviewLook } from '../editor/kernels/markupColours';
import { readMarkupRows, type MarkupRow } from '../sync/markupRows';
import { overwriteStoredDrawing } from './storedDrawing';
import type { UploadTransport } from './uploadTransport';
import { uiText } from '../core/i18n/i18n';

export type ReviewLooksSource = () => Promise<ReadonlyMap<string, ReviewLook>>;

/** Writes the sheet's published markups into `pdfBytes` and stores the result; false when there were none. */
export async function embedPublishedMarkups(
  client: SupabaseClient,
  sheet: { id: string; storagePath: string },
  pdfBytes: Uint8Array,
  reviewLooks: ReviewLooksSource,
  transport?: UploadTransport,
): Promise<boolean> {
  const { data, error } = await client.from('markups').select('*').eq('sheet_id', sheet.id).eq('visibility', 'published').is('deleted_at', null);
  if (error) throw new Error(errorMessage(error, uiText('uploads.publishedReadFailed')));
  const rows = (data ?? []) as MarkupRow[];
  if (rows.length === 0) return false;
  // The PDF writer loads only when there is something to write.
  const { PDFSerializer } = await import('../export/pdfSerializer');
  const serializer = new PDFSerializer({ reviewLooks: await reviewLooks() });
  const baked = await serializer.serializePublished(pdfBytes, readMarkupRows(rows).records);
  await overwriteStoredDrawing(client, sheet, baked, transport);
  return true;
}
