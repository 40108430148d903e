// Several drawings (PDFs and images) as one PDF, in list order. Items that cannot be read are named
// in the result instead of vanishing without a word.
import { PDFDocument } from 'pdf-lib';
import { diagnostics } from '../core/diagnostics/diagnostics';
import { wrapImageAsPdf } from './imageWrap';

export interface MergeItem {
  bytes: Uint8Array;
  mime: string;
}

export interface MergeResult {
  pdfBytes: Uint8Array;
  /** Items left out, by position in the list, with the reason. */
  skipped: { index: number; message: string }[];
}

export async function mergeDocuments(items: readonly MergeItem[]): Promise<MergeResult> {
  const out = await PDFDocument.create();
  const skipped: MergeResult['skipped'] = [];
  for (const [index, item] of items.entries()) {
    try {
      const bytes = item.mime === 'application/pdf' ? item.bytes : await wrapImageAsPdf(item.bytes, item.mime);
      const source = await PDFDocument.load(bytes, { ignoreEncryption: true, updateMetadata: false });
      const pages = await out.copyPages(source, source.getPageIndices());
      for (const page of pages) out.addPage(page);
    } catch (error) {
      const message = error instanceof Error ? error.message : String(error);
      skipped.push({ index, message });
      diagnostics().warn('pdf', 'Merge item skipped', { index, mime: item.mime, error: message });
    }
  }
  if (out.getPageCount() === 0) {
    throw new Error(items.length === 0 ? 'Nothing to merge' : `No document could be read (${skipped.map((s) => `#${s.index}: ${s.message}`).join('; ')})`);
  }
  return { pdfBytes: await out.save(), skipped };
}
