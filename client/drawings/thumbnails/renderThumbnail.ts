// Page 1 of a drawing as a small JPEG data URL. Shared by the worker and the in-page fallback, so
// it draws on an OffscreenCanvas where there is one.
import { snapshotScale, type DrawingDocument, type RenderSurface } from '../../editor/documents/drawingDocument';
import { ImageDocument } from '../../editor/documents/imageDocument';
import type { PDFiumEngine } from '../../editor/documents/pdfiumEngine';

export const THUMBNAIL_MAX_PX = 480;
export const THUMBNAIL_QUALITY = 0.85;

function surface(): RenderSurface {
  if (typeof OffscreenCanvas !== 'undefined') return new OffscreenCanvas(1, 1);
  return document.createElement('canvas');
}

async function dataUrl(canvas: RenderSurface, type: string, quality?: number): Promise<string> {
  if ('toDataURL' in canvas) return canvas.toDataURL(type, quality);
  const blob = await canvas.convertToBlob({ type, quality });
  const bytes = new Uint8Array(await blob.arrayBuffer());
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return `data:${blob.type};base64,${btoa(binary)}`;
}

/** Renders page 1 with its longer side at most `maxPx` (scale never above 2) and encodes it. */
export async function encodeFirstPage(doc: DrawingDocument, maxPx: number, type: 'image/jpeg' | 'image/png'): Promise<string> {
  const canvas = surface();
  await doc.renderPage(0, canvas, { scale: snapshotScale(doc.getPageSize(0), maxPx) });
  try {
    return await dataUrl(canvas, type, type === 'image/jpeg' ? THUMBNAIL_QUALITY : undefined);
  } finally {
    canvas.width = 0;
    canvas.height = 0;
  }
}

/** A PDF (through `pdfEngine`) or, when `mime` is given, an image. */
export async function renderThumbnail(bytes: Uint8Array, maxPx: number, mime: string | undefined, pdfEngine: () => Promise<PDFiumEngine>): Promise<string> {
  const doc = mime ? await ImageDocument.open(bytes, mime) : await (await pdfEngine()).loadDocument(bytes);
  try {
    return await encodeFirstPage(doc, maxPx, 'image/jpeg');
  } finally {
    doc.close();
  }
}
