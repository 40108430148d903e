// What every AI request sends about the page: its image (JPEG, Base64, empty when rendering fails)
// and its size in page units.
import type { DrawingDocument } from '../editor/documents/drawingDocument';
import { base64Of, type PageSizePt } from './axProxy';

/** Long side of the page image: 1024 for measure, question and review requests, 1600 for analysis. */
export const IMAGE_SIDE = 1024;
export const ANALYSIS_IMAGE_SIDE = 1600;

export async function pageImage(doc: DrawingDocument, pageIndex: number, side: number): Promise<string> {
  try {
    return base64Of(await doc.pageToBase64(pageIndex, side));
  } catch {
    return '';
  }
}

export function pageSizeOf(doc: DrawingDocument, pageIndex: number): PageSizePt | null {
  try {
    return doc.getPageSize(pageIndex);
  } catch {
    return null;
  }
}
