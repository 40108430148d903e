// A raster drawing (JPEG, PNG, WebP): one page the size of the image in pixels.
import {
  checkPageIndex,
  context2d,
  defaultRenderScale,
  encodePage,
  rasterSize,
  type DrawingDocument,
  type PageSize,
  type RenderOptions,
  type RenderSurface,
} from './drawingDocument';
import { uiText } from '../../core/i18n/i18n';

export class ImageDocument implements DrawingDocument {
  readonly pageCount = 1;
  private bitmap: ImageBitmap | null;
  private readonly size: PageSize;

  private constructor(bitmap: ImageBitmap) {
    this.bitmap = bitmap;
    this.size = { width: bitmap.width, height: bitmap.height };
  }

  static async open(bytes: Uint8Array, mimeType: string): Promise<ImageDocument> {
    try {
      const blob = new Blob([bytes as Uint8Array<ArrayBuffer>], { type: mimeType });
      return new ImageDocument(await createImageBitmap(blob));
    } catch (error) {
      throw new Error(uiText('editor.imageUnreadable', { type: mimeType || uiText('editor.unknownType'), error: errorText(error) }));
    }
  }

  getPageSize(pageIndex: number): PageSize {
    checkPageIndex(pageIndex, this.pageCount);
    return this.size;
  }

  async renderPage(pageIndex: number, surface: RenderSurface, options: RenderOptions = {}): Promise<void> {
    checkPageIndex(pageIndex, this.pageCount);
    const bitmap = this.bitmap;
    if (!bitmap) throw new Error(uiText('editor.documentClosed'));
    const { width, height } = rasterSize(this.size, options.scale ?? defaultRenderScale());
    surface.width = width;
    surface.height = height;
    const ctx = context2d(surface);
    ctx.imageSmoothingQuality = 'high';
    ctx.drawImage(bitmap, 0, 0, width, height);
  }

  pageToBase64(pageIndex: number, maxDim = 1600): Promise<string> {
    return encodePage(this, pageIndex, maxDim, 'image/jpeg');
  }

  async getText(): Promise<string> {
    return '';
  }

  close(): void {
    this.bitmap?.close();
    this.bitmap = null;
  }
}

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
