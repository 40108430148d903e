// PDFium compiled to WebAssembly. The wasm always comes from a source the caller names (the client
// ships it as one of its own assets); nothing is fetched from elsewhere.
import { init, type WrappedPdfiumModule } from '@embedpdf/pdfium';
import { VeridraftDocument, pdfiumHeap } from './veridraftDocument';
import { uiText } from '../../core/i18n/i18n';
import type { TextKey } from '../../core/i18n/ko';

export interface PdfiumSource {
  /** Address of the client's own pdfium.wasm asset. */
  wasmUrl?: string;
  /** The wasm bytes themselves (Node, tests). */
  wasmBinary?: ArrayBuffer | Uint8Array;
}

export const NOT_INITIALISED = 'PDFiumEngine not initialized — call init() first';

// FPDF_GetLastError codes.
const LOAD_ERRORS: Record<number, TextKey> = {
  1: 'editor.pdfUnknownError',
  2: 'editor.pdfFileError',
  3: 'editor.pdfFormatError',
  4: 'editor.pdfPasswordError',
  5: 'editor.pdfSecurityError',
};

export class PDFiumEngine {
  private module: WrappedPdfiumModule | null = null;
  private readonly open = new Set<VeridraftDocument>();

  async init(source: PdfiumSource): Promise<void> {
    if (this.module) return;
    let module: WrappedPdfiumModule;
    if (source.wasmBinary) {
      const bytes = source.wasmBinary instanceof Uint8Array ? source.wasmBinary.slice().buffer : source.wasmBinary;
      module = await init({ wasmBinary: bytes as ArrayBuffer });
    } else if (source.wasmUrl) {
      // Streaming from our own asset lets the browser compile while downloading and cache the code.
      const wasmUrl = source.wasmUrl;
      module = await init({ locateFile: () => wasmUrl } as Parameters<typeof init>[0]);
    } else {
      throw new Error('PDFiumEngine: a local WASM source (wasmUrl or wasmBinary) is required');
    }
    module.PDFiumExt_Init();
    this.module = module;
  }

  /** Opens a PDF from its bytes (copied; the caller keeps its own). */
  async loadDocument(bytes: Uint8Array): Promise<VeridraftDocument> {
    const module = this.module;
    if (!module) throw new Error(NOT_INITIALISED);
    const pdfium = module.pdfium;
    const address = pdfium.wasmExports.malloc(Math.max(1, bytes.length));
    if (!address) throw new Error(uiText('editor.pdfNoMemory'));
    pdfiumHeap(module).set(bytes, address);
    const handle = module.FPDF_LoadMemDocument(address, bytes.length, '');
    if (!handle) {
      const code = module.FPDF_GetLastError();
      pdfium.wasmExports.free(address);
      throw new Error(uiText('editor.pdfiumCode', { message: uiText(LOAD_ERRORS[code] ?? 'editor.pdfUnknownError'), code }));
    }
    const doc = new VeridraftDocument(module, handle, address, () => this.open.delete(doc));
    this.open.add(doc);
    return doc;
  }

  /** Closes every document still open and drops the module. */
  dispose(): void {
    for (const doc of [...this.open]) doc.close();
    this.module = null;
  }
}

export async function createPDFEngine(source: PdfiumSource): Promise<PDFiumEngine> {
  const engine = new PDFiumEngine();
  await engine.init(source);
  return engine;
}
