// The page-source interface every opened drawing offers the editor: PDF pages, a raster image or
// a DXF drawing, all as pages with a size in page units that can be rasterised at a scale.
import { uiText } from '../../core/i18n/i18n';
import type { PageContent } from './pageContent';

export interface PageSize {
  width: number;
  height: number;
}

/** Where a page is rasterised; it is resized to the result. */
export type RenderSurface = HTMLCanvasElement | OffscreenCanvas;

export interface RenderOptions {
  /** Pixels per page unit; default 2 × device pixel ratio. */
  scale?: number;
}

/** A box in device pixels. */
export interface DeviceRect {
  minX: number;
  minY: number;
  maxX: number;
  maxY: number;
}

/** An affine map x' = a·x + c·y + e, y' = b·x + d·y + f. */
export interface PageMatrix {
  a: number;
  b: number;
  c: number;
  d: number;
  e: number;
  f: number;
}

/**
 * Draws the page's part inside `visible` as vectors: page units map to device pixels through
 * `pageToDevice`; `pixelRatio` is device pixels per CSS pixel (line widths are in CSS pixels).
 */
export type VectorPaint = (ctx: CanvasRenderingContext2D, pageToDevice: PageMatrix, visible: DeviceRect, pixelRatio: number) => void;

/** A scale the drawing carries itself (a DXF's units): page units per real millimetre and the plot scale 1:N. */
export interface DocumentScale {
  pdfPointsPerMm: number;
  denominator: number;
}

export interface DrawingDocument {
  readonly pageCount: number;
  /** Size of page i in page units (PDF points, image pixels, drawing units); cached. */
  getPageSize(pageIndex: number): PageSize;
  renderPage(pageIndex: number, surface: RenderSurface, options?: RenderOptions): Promise<void>;
  /** Data URL of the page scaled by min(maxDim ÷ width, maxDim ÷ height, 2). */
  pageToBase64(pageIndex: number, maxDim?: number): Promise<string>;
  /** Text of the page (PDF only; "" otherwise). */
  getText(pageIndex: number): Promise<string>;
  /** The page's text runs and line segments (PDF only), for the drawing analyser. */
  getPageContent?(pageIndex: number): PageContent;
  /** Releases the document; later calls do nothing. */
  close(): void;
  /** Vector drawings draw themselves at any zoom instead of having their bitmap scaled. */
  readonly paintVectors?: VectorPaint;
  /** The drawing's own scale, when it knows one (no calibration needed). */
  knownScale?(): DocumentScale | null;
  /** The nearest point of the drawing's own geometry within `radius` page units. */
  snapPoint?(point: { x: number; y: number }, radius: number): { x: number; y: number; kind: 'endpoint' | 'corner' } | null;
}

export function defaultRenderScale(): number {
  const ratio = typeof window === 'undefined' ? 1 : window.devicePixelRatio || 1;
  return 2 * ratio;
}

/** Pixel size of a page rasterised at `scale`: rounded, at least 1 × 1. */
export function rasterSize(size: PageSize, scale: number): { width: number; height: number } {
  return {
    width: Math.max(1, Math.round(size.width * scale)),
    height: Math.max(1, Math.round(size.height * scale)),
  };
}

/** The scale at which a page's longer side fits `maxDim`, never above 2. */
export function snapshotScale(size: PageSize, maxDim: number): number {
  return Math.min(maxDim / size.width, maxDim / size.height, 2);
}

export function checkPageIndex(pageIndex: number, pageCount: number): void {
  if (!Number.isInteger(pageIndex) || pageIndex < 0 || pageIndex >= pageCount) {
    throw new Error(uiText('editor.pageMissing', { n: pageIndex + 1, total: pageCount }));
  }
}

export function context2d(surface: RenderSurface): CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D {
  const ctx = surface.getContext('2d') as CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D | null;
  if (!ctx) throw new Error(uiText('editor.noSurface'));
  return ctx;
}

/** Renders a page into a fresh canvas and encodes it as a data URL. */
export async function encodePage(doc: DrawingDocument, pageIndex: number, maxDim: number, type: 'image/jpeg' | 'image/png'): Promise<string> {
  const canvas = document.createElement('canvas');
  await doc.renderPage(pageIndex, canvas, { scale: snapshotScale(doc.getPageSize(pageIndex), maxDim) });
  const url = type === 'image/jpeg' ? canvas.toDataURL(type, 0.85) : canvas.toDataURL(type);
  canvas.width = 0;
  canvas.height = 0;
  return url;
}
