// Renders PDF pages with PDFium under Node (tests): what a viewer shows, as RGBA pixels.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { init, type WrappedPdfiumModule } from '@embedpdf/pdfium';

const require = createRequire(import.meta.url);
let module: Promise<WrappedPdfiumModule> | null = null;

function pdfium(): Promise<WrappedPdfiumModule> {
  module ??= (async () => {
    const wasm = readFileSync(require.resolve('@embedpdf/pdfium/pdfium.wasm'));
    const m = await init({ wasmBinary: wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength) as ArrayBuffer });
    m.PDFiumExt_Init();
    return m;
  })();
  return module;
}

export interface Raster {
  width: number;
  height: number;
  /** RGBA of the pixel at (x, y), in page units × scale. */
  pixel(x: number, y: number): [number, number, number, number];
}

export async function renderPage(pdfBytes: Uint8Array, pageIndex: number, scale = 1): Promise<Raster> {
  const m = await pdfium();
  const heap = () => (m.pdfium as unknown as { HEAPU8: Uint8Array }).HEAPU8;
  const address = m.pdfium.wasmExports.malloc(pdfBytes.length);
  heap().set(pdfBytes, address);
  const doc = m.FPDF_LoadMemDocument(address, pdfBytes.length, '');
  if (!doc) throw new Error(`PDFium could not open the file (${m.FPDF_GetLastError()})`);
  try {
    const size = m.pdfium.wasmExports.malloc(8);
    m.FPDF_GetPageSizeByIndexF(doc, pageIndex, size);
    const width = Math.round(m.pdfium.getValue(size, 'float') * scale);
    const height = Math.round(m.pdfium.getValue(size + 4, 'float') * scale);
    m.pdfium.wasmExports.free(size);
    const bitmap = m.FPDFBitmap_CreateEx(width, height, 4, 0, 0);
    m.FPDFBitmap_FillRect(bitmap, 0, 0, width, height, 0xffffffff);
    const page = m.FPDF_LoadPage(doc, pageIndex);
    m.FPDF_RenderPageBitmap(bitmap, page, 0, 0, width, height, 0, 0x01 | 0x10);
    m.FPDF_ClosePage(page);
    const buffer = m.FPDFBitmap_GetBuffer(bitmap);
    const pixels = heap().slice(buffer, buffer + width * height * 4);
    m.FPDFBitmap_Destroy(bitmap);
    return {
      width,
      height,
      pixel(x, y) {
        const i = (Math.round(y * scale) * width + Math.round(x * scale)) * 4;
        return [pixels[i]!, pixels[i + 1]!, pixels[i + 2]!, pixels[i + 3]!];
      },
    };
  } finally {
    m.FPDF_CloseDocument(doc);
    m.pdfium.wasmExports.free(address);
  }
}
