// Where a page's annotations land in PDF space. Annotations are in the page as the editor shows it:
// PDFium shows the crop box (clipped to the media box) turned by the page's /Rotate, origin top-left.
// The export therefore draws in a "view" space of the shown width and height (y up) and maps it onto
// the page with one matrix, so rotated pages and boxes that do not start at (0, 0) come out right.
import { PDFArray, PDFDocument, PDFName, PDFNumber, type PDFPage } from 'pdf-lib';

export interface PageInfo {
  width: number;
  height: number;
  rotation: 0 | 90 | 180 | 270;
}

interface Rect {
  x0: number;
  y0: number;
  x1: number;
  y1: number;
}

export interface PageView {
  /** Shown width and height: what annotation coordinates are measured against. */
  width: number;
  height: number;
  rotation: 0 | 90 | 180 | 270;
  /** a b c d e f of the matrix from view space (origin bottom-left of the shown page) to page space. */
  matrix: [number, number, number, number, number, number];
}

export function normaliseRotation(angle: number): 0 | 90 | 180 | 270 {
  if (!Number.isFinite(angle)) return 0;
  return ((((Math.round(angle / 90) * 90) % 360) + 360) % 360) as 0 | 90 | 180 | 270;
}

function readBox(page: PDFPage, name: 'MediaBox' | 'CropBox'): Rect | null {
  const value = page.node.getInheritableAttribute(PDFName.of(name));
  const array = value ? page.doc.context.lookup(value) : undefined;
  if (!(array instanceof PDFArray) || array.size() !== 4) return null;
  const n = [0, 1, 2, 3].map((i) => {
    const item = array.lookup(i);
    return item instanceof PDFNumber ? item.asNumber() : NaN;
  });
  if (!n.every(Number.isFinite)) return null;
  const rect = { x0: Math.min(n[0]!, n[2]!), y0: Math.min(n[1]!, n[3]!), x1: Math.max(n[0]!, n[2]!), y1: Math.max(n[1]!, n[3]!) };
  return rect.x1 > rect.x0 && rect.y1 > rect.y0 ? rect : null;
}

/** The shown box: the crop box clipped to the media box, as PDF viewers use it. */
export function shownBox(page: PDFPage): Rect {
  const media = readBox(page, 'MediaBox') ?? { x0: 0, y0: 0, x1: 612, y1: 792 };
  const crop = readBox(page, 'CropBox');
  if (!crop) return media;
  const clipped = {
    x0: Math.max(crop.x0, media.x0),
    y0: Math.max(crop.y0, media.y0),
    x1: Math.min(crop.x1, media.x1),
    y1: Math.min(crop.y1, media.y1),
  };
  return clipped.x1 > clipped.x0 && clipped.y1 > clipped.y0 ? clipped : media;
}

export function pageView(page: PDFPage): PageView {
  const box = shownBox(page);
  const rotation = normaliseRotation(page.getRotation().angle);
  const w = box.x1 - box.x0;
  const h = box.y1 - box.y0;
  switch (rotation) {
    case 90:
      return { width: h, height: w, rotation, matrix: [0, 1, -1, 0, box.x1, box.y0] };
    case 180:
      return { width: w, height: h, rotation, matrix: [-1, 0, 0, -1, box.x1, box.y1] };
    case 270:
      return { width: h, height: w, rotation, matrix: [0, -1, 1, 0, box.x0, box.y1] };
    default:
      return { width: w, height: h, rotation, matrix: [1, 0, 0, 1, box.x0, box.y0] };
  }
}

/** Maps a view-space point (y up) to page space. */
export function viewToPage(view: PageView, x: number, y: number): { x: number; y: number } {
  const [a, b, c, d, e, f] = view.matrix;
  return { x: a * x + c * y + e, y: b * x + d * y + f };
}

async function loadForInfo(pdfBytes: Uint8Array): Promise<PDFDocument> {
  return PDFDocument.load(pdfBytes, { ignoreEncryption: true, updateMetadata: false });
}

/** One record per page: media size in points and the normalised rotation. Fails on a document without pages. */
export async function pageInfos(pdfBytes: Uint8Array): Promise<PageInfo[]> {
  const doc = await loadForInfo(pdfBytes);
  const pages = doc.getPages();
  if (pages.length === 0) throw new Error('PDF has no pages');
  return pages.map((page) => {
    const { width, height } = page.getSize();
    return { width, height, rotation: normaliseRotation(page.getRotation().angle) };
  });
}

export async function firstPageInfo(pdfBytes: Uint8Array): Promise<PageInfo> {
  return (await pageInfos(pdfBytes))[0]!;
}
