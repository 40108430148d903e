// The standalone editor's save: the active file's markups written into a copy of its bytes (an
// image drawing is wrapped into a one-page PDF first), named "<name>_marked.pdf".
import type { Annotation } from '../editor/annotations/annotation';
import { isImageDrawingName } from '../editor/documents/fileKind';
import type { ReviewLook } from '../editor/kernels/markupColours';
import { wrapImageAsPdf, mimeForExtension } from './imageWrap';
import { PDFSerializer } from './pdfSerializer';

export function markedPdfName(fileName: string): string {
  return `${fileName.replace(/\.(pdf|jpe?g|png|webp)$/i, '')}_marked.pdf`;
}

export async function markedPdfBytes(
  file: { fileName: string; originalBuffer: Uint8Array },
  annotations: readonly Annotation[],
  reviewLooks: ReadonlyMap<string, ReviewLook>,
): Promise<Uint8Array> {
  let bytes: Uint8Array = file.originalBuffer.slice();
  if (isImageDrawingName(file.fileName)) {
    const ext = file.fileName.split('.').pop() ?? '';
    bytes = await wrapImageAsPdf(bytes, mimeForExtension(ext) ?? '');
  }
  return new PDFSerializer({ reviewLooks }).serialize(bytes, annotations);
}
