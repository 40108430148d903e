// Raster drawings as one-page PDFs: one point per pixel, the image over the whole page.
import { PDFDocument } from 'pdf-lib';

export function mimeForExtension(ext: string): string | null {
  switch (ext.toLowerCase().replace(/^\./, '')) {
    case 'jpg':
    case 'jpeg':
      return 'image/jpeg';
    case 'png':
      return 'image/png';
    case 'webp':
      return 'image/webp';
    default:
      return null;
  }
}

export async function wrapImageAsPdf(imageBytes: Uint8Array, mime: string): Promise<Uint8Array> {
  const doc = await PDFDocument.create();
  const type = mime.toLowerCase();
  const image =
    type === 'image/jpeg' || type === 'image/jpg'
      ? await doc.embedJpg(imageBytes)
      : type === 'image/png'
        ? await doc.embedPng(imageBytes)
        : await doc.embedPng(await reencodeAsPng(imageBytes, type || 'image/png'));
  const page = doc.addPage([image.width, image.height]);
  page.drawImage(image, { x: 0, y: 0, width: image.width, height: image.height });
  return doc.save();
}

/** WebP and other types through the platform's image decoder. */
async function reencodeAsPng(bytes: Uint8Array, mime: string): Promise<Uint8Array> {
  if (typeof createImageBitmap !== 'function' || typeof OffscreenCanvas !== 'function') {
    throw new Error('imageWrap: cannot re-encode WebP — createImageBitmap/OffscreenCanvas unavailable');
  }
  const bitmap = await createImageBitmap(new Blob([bytes as BlobPart], { type: mime }));
  try {
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const ctx = canvas.getContext('2d');
    if (!ctx) throw new Error('imageWrap: OffscreenCanvas 2D context unavailable');
    ctx.drawImage(bitmap, 0, 0);
    const blob = await canvas.convertToBlob({ type: 'image/png' });
    return new Uint8Array(await blob.arrayBuffer());
  } finally {
    bitmap.close();
  }
}
