// The content streams the export adds to a page carry a private mark, so that a later export of the
// same file can take them out again before drawing the current markups.
import { PDFArray, PDFBool, PDFName, PDFRef, PDFStream, type PDFPage } from 'pdf-lib';

const MARK = PDFName.of('VeridraftMarkup');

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
