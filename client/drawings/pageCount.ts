// Page counts of stored PDFs: read at upload, and repaired on download when the row disagrees.
import type { SupabaseClient } from '@supabase/supabase-js';
import { PDFDocument } from 'pdf-lib';
import { diagnostics } from '../core/diagnostics/diagnostics';

/** Pages of a PDF, or null when it does not parse. */
export async function pdfPageCount(bytes: Uint8Array): Promise<number | null> {
  try {
    const count = (await PDFDocument.load(bytes, { ignoreEncryption: true, updateMetadata: false })).getPageCount();
    return Number.isInteger(count) && count >= 1 ? count : null;
  } catch {
    return null;
  }
}

/** Counts the downloaded PDF's pages and corrects `sheets.page_count` when it differs; never throws. */
export async function repairPageCount(client: SupabaseClient, sheet: { id: string; pageCount: number }, bytes: Uint8Array): Promise<number | null> {
  const count = await pdfPageCount(bytes);
  if (count === null || count === sheet.pageCount) return null;
  const { error } = await client.from('sheets').update({ page_count: count }).eq('id', sheet.id);
  if (error) {
    diagnostics().warn('upload', '[pageCount] 페이지 수 보정 실패', { sheet: sheet.id, error: error.message });
    return null;
  }
  return count;
}
