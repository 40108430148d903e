// Rendering the A1 sample page at the capped scale (the 64-megapixel cap of a 2× display): PDFium
// (WebAssembly) into an RGBA buffer next to pdfjs-dist into a canvas. Goal: PDFium not slower.
import { readFileSync } from 'node:fs';
import { importClientModule, medianMs, repoRoot, require } from './clientModules.mjs';

const RUNS = 5;
const PIXEL_CAP = 64_000_000;
const DEVICE_PIXEL_RATIO = 2;

const pdfBytes = readFileSync(`${repoRoot}assets/samples/architectural-plan.pdf`);

// PDFium: the same calls as the editor's document (BGRA bitmap written as RGBA, then copied out).
const { init } = await importClientModule('@embedpdf/pdfium');
const pdfium = await init({ wasmBinary: readFileSync(require.resolve('@embedpdf/pdfium/pdfium.wasm')).buffer });
pdfium.PDFiumExt_Init();
const address = pdfium.pdfium.wasmExports.malloc(pdfBytes.length);
pdfium.pdfium.HEAPU8.set(pdfBytes, address);
const doc = pdfium.FPDF_LoadMemDocument(address, pdfBytes.length, '');
const sizePtr = pdfium.pdfium.wasmExports.malloc(8);
pdfium.FPDF_GetPageSizeByIndexF(doc, 0, sizePtr);
const width = pdfium.pdfium.getValue(sizePtr, 'float');
const height = pdfium.pdfium.getValue(sizePtr + 4, 'float');
const scale = Math.min(2 * DEVICE_PIXEL_RATIO, Math.sqrt(PIXEL_CAP / (width * height)));
const w = Math.round(width * scale);
const h = Math.round(height * scale);

const pdfiumMs = await medianMs(RUNS, () => {
  const bitmap = pdfium.FPDFBitmap_CreateEx(w, h, 4, 0, 0);
  pdfium.FPDFBitmap_FillRect(bitmap, 0, 0, w, h, 0xffffffff);
  const page = pdfium.FPDF_LoadPage(doc, 0);
  pdfium.FPDF_RenderPageBitmap(bitmap, page, 0, 0, w, h, 0, 0x01 | 0x10);
  pdfium.FPDF_ClosePage(page);
  const buffer = pdfium.FPDFBitmap_GetBuffer(bitmap);
  new Uint8ClampedArray(w * h * 4).set(pdfium.pdfium.HEAPU8.subarray(buffer, buffer + w * h * 4));
  pdfium.FPDFBitmap_Destroy(bitmap);
});

// pdfjs-dist with its Node canvas.
const pdfjs = await importClientModule('pdfjs-dist/legacy/build/pdf.mjs');
const { createCanvas } = require('@napi-rs/canvas');
const pdfjsDoc = await pdfjs.getDocument({ data: new Uint8Array(pdfBytes), disableFontFace: true, verbosity: 0 }).promise;
const pdfjsPage = await pdfjsDoc.getPage(1);
const viewport = pdfjsPage.getViewport({ scale });
const pdfjsMs = await medianMs(RUNS, async () => {
  const canvas = createCanvas(Math.round(viewport.width), Math.round(viewport.height));
  await pdfjsPage.render({ canvasContext: canvas.getContext('2d'), canvas, viewport }).promise;
  canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
});

console.log(`A1 page ${width.toFixed(0)} × ${height.toFixed(0)} pt at scale ${scale.toFixed(3)}: ${w} × ${h} px (${((w * h) / 1e6).toFixed(1)} MP)`);
console.log(`  PDFium (wasm)  ${pdfiumMs.toFixed(1)} ms`);
console.log(`  pdfjs-dist     ${pdfjsMs.toFixed(1)} ms`);
console.log(`  ratio          ${(pdfjsMs / pdfiumMs).toFixed(2)}× (pdfjs ÷ PDFium; goal ≥ 1)`);
pdfium.FPDF_CloseDocument(doc);
await pdfjsDoc.destroy();
