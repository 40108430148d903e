// Rasterises the two pages of a compare and has the worker classify them. The before page sets the
// raster: 1100 px wide, or its full size at 150 dpi; the after page is rendered at its own scale
// and stretched onto the same raster (no registration beyond the resize).
import type { CompareStyle, PixelCounts } from '../../core/engine/versions';
import type { DrawingDocument } from '../documents/drawingDocument';
import type { CompareReply, CompareRequest } from './compareMessages';

/** Raster width of the quick compare. */
export const COMPARE_WIDTH = 1100;
/** Pixels per PDF point at 150 dpi: the full-resolution compare of large sheets. */
export const FULL_RESOLUTION_SCALE = 150 / 72;

export interface ComparePage {
  doc: DrawingDocument;
  pageIndex: number;
}

export interface CompareRun {
  width: number;
  height: number;
  counts: PixelCounts;
  overlay: ImageData;
  before: ImageData;
  after: ImageData;
}

function scaleFor(doc: DrawingDocument, pageIndex: number, full: boolean): number {
  if (full) return FULL_RESOLUTION_SCALE;
  const { width } = doc.getPageSize(pageIndex);
  return width > 0 ? COMPARE_WIDTH / width : 1;
}

function context(canvas: HTMLCanvasElement): CanvasRenderingContext2D {
  const ctx = canvas.getContext('2d', { willReadFrequently: true });
  if (!ctx) throw new Error('2D canvas unavailable');
  return ctx;
}

async function rasters(before: ComparePage, after: ComparePage, full: boolean): Promise<{ before: ImageData; after: ImageData }> {
  const first = document.createElement('canvas');
  await before.doc.renderPage(before.pageIndex, first, { scale: scaleFor(before.doc, before.pageIndex, full) });
  const second = document.createElement('canvas');
  await after.doc.renderPage(after.pageIndex, second, { scale: scaleFor(after.doc, after.pageIndex, full) });
  const stretched = document.createElement('canvas');
  stretched.width = first.width;
  stretched.height = first.height;
  context(stretched).drawImage(second, 0, 0, first.width, first.height);
  const result = {
    before: context(first).getImageData(0, 0, first.width, first.height),
    after: context(stretched).getImageData(0, 0, first.width, first.height),
  };
  for (const canvas of [first, second, stretched]) canvas.width = canvas.height = 0;
  return result;
}

let worker: Worker | null = null;
let nextId = 0;

function compareWorker(): Worker {
  worker ??= new Worker(new URL('./compareWorker.ts', import.meta.url), { type: 'module', name: 'compareWorker' });
  return worker;
}

function classify(before: ImageData, after: ImageData, threshold: number, style: CompareStyle): Promise<{ counts: PixelCounts; overlay: ImageData }> {
  const id = ++nextId;
  const w = compareWorker();
  // The worker gets copies: the page keeps its rasters for swipe and blink.
  const request: CompareRequest = {
    id,
    width: before.width,
    height: before.height,
    before: before.data.slice().buffer,
    after: after.data.slice().buffer,
    threshold,
    style,
  };
  return new Promise((resolve, reject) => {
    const onMessage = (event: MessageEvent<CompareReply>) => {
      if (event.data.id !== id) return;
      w.removeEventListener('message', onMessage);
      w.removeEventListener('error', onError);
      const reply = event.data;
      if (!reply.ok) return reject(new Error(reply.error));
      resolve({ counts: reply.counts, overlay: new ImageData(new Uint8ClampedArray(reply.overlay), before.width, before.height) });
    };
    const onError = (event: ErrorEvent) => {
      w.removeEventListener('message', onMessage);
      w.removeEventListener('error', onError);
      worker?.terminate();
      worker = null;
      reject(new Error(event.message || 'compare worker failed'));
    };
    w.addEventListener('message', onMessage);
    w.addEventListener('error', onError);
    w.postMessage(request, [request.before, request.after]);
  });
}

export async function runCompare(
  before: ComparePage,
  after: ComparePage,
  options: { threshold: number; style: CompareStyle; fullResolution: boolean },
): Promise<CompareRun> {
  const pages = await rasters(before, after, options.fullResolution);
  const { counts, overlay } = await classify(pages.before, pages.after, options.threshold, options.style);
  return { width: overlay.width, height: overlay.height, counts, overlay, before: pages.before, after: pages.after };
}
