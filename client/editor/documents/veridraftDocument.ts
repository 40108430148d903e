// A PDF opened by PDFium. Page handles taken for sizes and text are closed right away.
import type { WrappedPdfiumModule } from '@embedpdf/pdfium';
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
import { readPageContent, type PageContent } from './pageContent';

/** The module's byte view of its memory (replaced when memory grows, so read it at each use). */
export function pdfiumHeap(module: WrappedPdfiumModule): Uint8Array {
  return (module.pdfium as unknown as { HEAPU8: Uint8Array }).HEAPU8;
}

const FPDF_ANNOT = 0x01;
// Makes PDFium write RGBA instead of BGRA, which is what ImageData wants.
const FPDF_REVERSE_BYTE_ORDER = 0x10;
const FPDFBITMAP_BGRA = 4;

export class VeridraftDocument implements DrawingDocument {
  readonly pageCount: number;
  private readonly sizes = new Map<number, PageSize>();
  private readonly texts = new Map<number, string>();
  private closed = false;

  constructor(
    private readonly module: WrappedPdfiumModule,
    private readonly handle: number,
    private readonly bytesAddress: number,
    private readonly onClose: () => void,
  ) {
    this.pageCount = module.FPDF_GetPageCount(handle);
  }

  getPageSize(pageIndex: number): PageSize {
    this.checkOpen();
    checkPageIndex(pageIndex, this.pageCount);
    const cached = this.sizes.get(pageIndex);
    if (cached) return cached;
    const pdfium = this.module.pdfium;
    const out = pdfium.wasmExports.malloc(8);
    try {
      if (!this.module.FPDF_GetPageSizeByIndexF(this.handle, pageIndex, out)) {
        throw new Error(uiText('editor.pageSizeUnreadable', { n: pageIndex + 1 }));
      }
      const size = { width: pdfium.getValue(out, 'float'), height: pdfium.getValue(out + 4, 'float') };
      this.sizes.set(pageIndex, size);
      return size;
    } finally {
      pdfium.wasmExports.free(out);
    }
  }

  async renderPage(pageIndex: number, surface: RenderSurface, options: RenderOptions = {}): Promise<void> {
    const { width, height } = rasterSize(this.getPageSize(pageIndex), options.scale ?? defaultRenderScale());
    const module = this.module;
    const bitmap = module.FPDFBitmap_CreateEx(width, height, FPDFBITMAP_BGRA, 0, 0);
    if (!bitmap) throw new Error(uiText('editor.bitmapNoMemory', { width, height }));
    try {
      module.FPDFBitmap_FillRect(bitmap, 0, 0, width, height, 0xffffffff);
      const page = module.FPDF_LoadPage(this.handle, pageIndex);
      if (!page) throw new Error(uiText('editor.pageUnreadable', { n: pageIndex + 1 }));
      try {
        module.FPDF_RenderPageBitmap(bitmap, page, 0, 0, width, height, 0, FPDF_ANNOT | FPDF_REVERSE_BYTE_ORDER);
      } finally {
        module.FPDF_ClosePage(page);
      }
      const buffer = module.FPDFBitmap_GetBuffer(bitmap);
      const pixels = new Uint8ClampedArray(width * height * 4);
      pixels.set(pdfiumHeap(module).subarray(buffer, buffer + pixels.length));
      surface.width = width;
      surface.height = height;
      context2d(surface).putImageData(new ImageData(pixels, width, height), 0, 0);
    } finally {
      module.FPDFBitmap_Destroy(bitmap);
    }
  }

  pageToBase64(pageIndex: number, maxDim = 1600): Promise<string> {
    return encodePage(this, pageIndex, maxDim, 'image/jpeg');
  }

  async getText(pageIndex: number): Promise<string> {
    this.checkOpen();
    checkPageIndex(pageIndex, this.pageCount);
    const cached = this.texts.get(pageIndex);
    if (cached !== undefined) return cached;
    const module = this.module;
    const page = module.FPDF_LoadPage(this.handle, pageIndex);
    if (!page) throw new Error(uiText('editor.pageUnreadable', { n: pageIndex + 1 }));
    let text = '';
    try {
      const textPage = module.FPDFText_LoadPage(page);
      if (textPage) {
        try {
          const count = module.FPDFText_CountChars(textPage);
          if (count > 0) {
            const out = module.pdfium.wasmExports.malloc((count + 1) * 2);
            try {
              module.FPDFText_GetText(textPage, 0, count, out);
              text = module.pdfium.UTF16ToString(out);
            } finally {
              module.pdfium.wasmExports.free(out);
            }
          }
        } finally {
          module.FPDFText_ClosePage(textPage);
        }
      }
    } finally {
      module.FPDF_ClosePage(page);
    }
    this.texts.set(pageIndex, text);
    return text;
  }

  getPageContent(pageIndex: number): PageContent {
    this.checkOpen();
    const { height } = this.getPageSize(pageIndex);
    const page = this.module.FPDF_LoadPage(this.handle, pageIndex);
    if (!page) throw new Error(uiText('editor.pageUnreadable', { n: pageIndex + 1 }));
    try {
      return readPageContent(this.module, page, height);
    } finally {
      this.module.FPDF_ClosePage(page);
    }
  }

  close(): void {
    if (this.closed) return;
    this.closed = true;
    this.module.FPDF_CloseDocument(this.handle);
    // PDFium reads the bytes in place until the document is closed.
    this.module.pdfium.wasmExports.free(this.bytesAddress);
    this.onClose();
  }

  private checkOpen(): void {
    if (this.closed) throw new Error(uiText('editor.documentClosed'));
  }
}
