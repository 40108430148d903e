// Opens a picked or downloaded file as the right kind of drawing document.
import type { Engine } from '../../core/engine/engine';
import { CadDocument } from './cadDocument';
import type { DrawingDocument } from './drawingDocument';
import { detectFileKind, mimeTypeFromName } from './fileKind';
import { ImageDocument } from './imageDocument';
import { hasMarkupDrawings } from './markupDrawingsScan';
import type { PDFiumEngine } from './pdfiumEngine';

export interface IncomingFile {
  name: string;
  data: Uint8Array;
  /** MIME type when the platform knows it; guessed from the name otherwise. */
  mimeType?: string;
}

export interface DocumentServices {
  /** The view's PDF engine, created on first use. */
  pdfEngine(): Promise<PDFiumEngine>;
  engine(): Promise<Engine>;
}

export async function openDocument(file: IncomingFile, services: DocumentServices): Promise<DrawingDocument> {
  const mimeType = file.mimeType || mimeTypeFromName(file.name);
  switch (detectFileKind(file.name, mimeType)) {
    case 'dxf':
      return CadDocument.open(file.data, await services.engine());
    case 'image':
      return ImageDocument.open(file.data, mimeType);
    case 'pdf':
      return (await services.pdfEngine()).loadDocument(await pagesForDisplay(file.data));
  }
}

/** A marked-up PDF is shown without the markups an export drew into it: the view draws them live. */
async function pagesForDisplay(bytes: Uint8Array): Promise<Uint8Array> {
  if (!hasMarkupDrawings(bytes)) return bytes;
  try {
    const { withoutMarkupDrawings } = await import('./markupStreams');
    return (await withoutMarkupDrawings(bytes)) ?? bytes;
  } catch {
    // A file pdf-lib cannot rewrite is still shown as it is.
    return bytes;
  }
}
