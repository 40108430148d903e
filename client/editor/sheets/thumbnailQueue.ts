// Sheet thumbnails: rendered one at a time, kept as small JPEG data URLs, forgotten when they fail
// (so that they are tried again) and dropped when they arrive for a document that is gone.
import type { DrawingDocument, PageSize } from '../documents/drawingDocument';
import { pageRenderScale } from '../canvas/viewport';

export const THUMB_WIDTH = 100;
const THUMB_RENDER_SCALE = 2;

/**
 * Two pixels per page unit, capped like the page bitmap (64 megapixels): a DXF drawn in
 * millimetres or a huge page would otherwise ask for hundreds of megapixels and fail every time.
 */
export function thumbnailRenderScale(size: PageSize): number {
  return Math.min(THUMB_RENDER_SCALE, pageRenderScale(1, size));
}
const THUMB_JPEG_QUALITY = 0.8;

export type ThumbnailListener = () => void;

interface Job {
  key: string;
  doc: DrawingDocument;
  pageIndex: number;
}

export class ThumbnailQueue {
  private readonly ready = new Map<string, string>();
  private readonly queued: Job[] = [];
  private readonly pending = new Set<string>();
  private running = false;
  private readonly listeners = new Set<ThumbnailListener>();
  private readonly live = new WeakSet<DrawingDocument>();

  constructor(private readonly renderThumb: (doc: DrawingDocument, pageIndex: number) => Promise<string> = renderThumbnail) {}

  get(fileId: string, pageIndex: number): string | undefined {
    return this.ready.get(key(fileId, pageIndex));
  }

  /** Asks for a thumbnail; nothing happens when it exists or waits already. */
  request(fileId: string, doc: DrawingDocument, pageIndex: number): void {
    const k = key(fileId, pageIndex);
    if (this.ready.has(k) || this.pending.has(k)) return;
    this.live.add(doc);
    this.pending.add(k);
    this.queued.push({ key: k, doc, pageIndex });
    void this.pump();
  }

  /** A document was closed: its waiting and arriving thumbnails are dropped. */
  forgetFile(fileId: string, doc: DrawingDocument): void {
    this.live.delete(doc);
    for (const k of [...this.ready.keys()]) if (k.startsWith(`${fileId}:`)) this.ready.delete(k);
    for (let i = this.queued.length - 1; i >= 0; i--) {
      if (this.queued[i]!.doc === doc) {
        this.pending.delete(this.queued[i]!.key);
        this.queued.splice(i, 1);
      }
    }
  }

  subscribe(listener: ThumbnailListener): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  private async pump(): Promise<void> {
    if (this.running) return;
    this.running = true;
    try {
      for (let job = this.queued.shift(); job; job = this.queued.shift()) {
        try {
          const url = await this.renderThumb(job.doc, job.pageIndex);
          if (this.live.has(job.doc)) this.ready.set(job.key, url);
        } catch {
          // Forgotten, so that the next request renders it again.
        } finally {
          this.pending.delete(job.key);
        }
        for (const listener of [...this.listeners]) listener();
      }
    } finally {
      this.running = false;
    }
  }
}

function key(fileId: string, pageIndex: number): string {
  return `${fileId}:${pageIndex}`;
}

/** Height of a thumbnail 100 px wide; 1.414 when the page size is unknown. */
export function thumbnailHeight(size: { width: number; height: number } | null): number {
  if (!size || !(size.width > 0) || !(size.height > 0)) return Math.round(THUMB_WIDTH * 1.414);
  return Math.round((THUMB_WIDTH * size.height) / size.width);
}

async function renderThumbnail(doc: DrawingDocument, pageIndex: number): Promise<string> {
  const page = document.createElement('canvas');
  await doc.renderPage(pageIndex, page, { scale: thumbnailRenderScale(doc.getPageSize(pageIndex)) });
  const thumb = document.createElement('canvas');
  thumb.width = THUMB_WIDTH;
  thumb.height = Math.max(1, Math.round((THUMB_WIDTH * page.height) / page.width));
  const ctx = thumb.getContext('2d');
  if (!ctx) throw new Error('thumbnail surface unavailable');
  ctx.imageSmoothingQuality = 'high';
  ctx.drawImage(page, 0, 0, thumb.width, thumb.height);
  page.width = 0;
  page.height = 0;
  return thumb.toDataURL('image/jpeg', THUMB_JPEG_QUALITY);
}
