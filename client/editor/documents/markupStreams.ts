// The content streams the export adds to a page carry a private mark, so that a later export of the
// same file can take them out again before drawing the current markups.
import { PDFArray, PDFBool, PDFDocument, PDFName, PDFRef, PDFStream, type PDFPage } from 'pdf-lib';
import { hasMarkupDrawings, MARKUP_STREAM_KEY } from './markupDrawingsScan';

const MARK = PDFName.of(MARKUP_STREAM_KEY);

function streamOf(page: PDFPage, item: unknown): PDFStream | null {
  const value = item instanceof PDFRef ? page.doc.context.lookup(item) : item;
  return value instanceof PDFStream ? value : null;
}

export function dropMarkupStreams(page: PDFPage): void {
  const contents = page.node.Contents();
  if (!(contents instanceof PDFArray)) return;
  for (let i = contents.size() - 1; i >= 0; i--) {
    if (streamOf(page, contents.get(i))?.dict.get(MARK)) contents.remove(i);
  }
}

/** Marks the page's last content stream: the one pdf-lib has just drawn the markups into. */
export function tagMarkupStream(page: PDFPage): void {
  const contents = page.node.Contents();
  if (!(contents instanceof PDFArray) || contents.size() === 0) return;
  streamOf(page, contents.get(contents.size() - 1))?.dict.set(MARK, PDFBool.True);
}

/**
 * The pages as they were before any export drew markups on them. The editor shows this copy so
 * that the live markups are not doubled by their baked-in drawings; null when there is none to remove.
 */
export async function withoutMarkupDrawings(bytes: Uint8Array): Promise<Uint8Array | null> {
  if (!hasMarkupDrawings(bytes)) return null;
  const doc = await PDFDocument.load(bytes, { ignoreEncryption: true, updateMetadata: false });
  for (const page of doc.getPages()) dropMarkupStreams(page);
  return doc.save({ addDefaultPage: false });
}
