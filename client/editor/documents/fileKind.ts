// Which document type opens a file, from its name and MIME type.

export type DrawingFileKind = 'pdf' | 'image' | 'dxf';

export function detectFileKind(name: string, mimeType: string): DrawingFileKind {
  const mime = mimeType.toLowerCase();
  if (name.toLowerCase().endsWith('.dxf') || mime === 'application/dxf' || mime === 'image/vnd.dxf') return 'dxf';
  if (mime.startsWith('image/')) return 'image';
  return 'pdf';
}

/** An image drawing: one whose name ends in .jpg, .jpeg, .png or .webp. */
export function isImageDrawingName(name: string): boolean {
  return /\.(jpe?g|png|webp)$/i.test(name);
}

/** MIME type guessed from the name when the platform gave none. */
export function mimeTypeFromName(name: string): string {
  const lower = name.toLowerCase();
  if (lower.endsWith('.png')) return 'image/png';
  if (/\.jpe?g$/.test(lower)) return 'image/jpeg';
  if (lower.endsWith('.webp')) return 'image/webp';
  if (lower.endsWith('.dxf')) return 'application/dxf';
  return 'application/pdf';
}
