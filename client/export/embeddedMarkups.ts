// The markups a standalone PDF carries, for the editor's markup loader. The reader (pdf-lib) loads
// only when a PDF is opened.
import type { Annotation } from '../editor/annotations/annotation';
import { isImageDrawingName } from '../editor/documents/fileKind';

/** Markups stored in an opened PDF (none for images and plans); bad records are left out. */
export async function embeddedMarkups(file: { fileName: string; originalBuffer: Uint8Array }): Promise<Annotation[]> {
  if (isImageDrawingName(file.fileName) || /\.dxf$/i.test(file.fileName)) return [];
  const { deserialize } = await import('./pdfSerializer');
  return (await deserialize(file.originalBuffer)).annotations;
}
