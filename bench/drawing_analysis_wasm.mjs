// The built-in drawing analysis in WebAssembly: the A1 sample plan's text runs and lines read by
// PDFium through the client's own reader, analysed by the engine's Node loader; seconds and the
// module's memory, beside the native bench_drawing_analysis. Goal (read, not asserted): < 2 s.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { importClientSource } from './editor/clientSource.mjs';
import { importClientModule } from './editor/clientModules.mjs';

const top = fileURLToPath(new URL('..', import.meta.url));
const engineDir = `${top}build/wasm/engine-js/`;
const raw = await createRequire(import.meta.url)(`${engineDir}engine.node.cjs`)({ wasmBinary: readFileSync(`${engineDir}engine.node.wasm`) });
const { init } = await importClientModule('@embedpdf/pdfium');
const { readPageContent } = await importClientSource('editor/documents/pageContent.ts');

const pdfiumWasm = readFileSync(createRequire(`${top}client/package.json`).resolve('@embedpdf/pdfium/pdfium.wasm'));
const pdfium = await init({ wasmBinary: pdfiumWasm.buffer.slice(pdfiumWasm.byteOffset, pdfiumWasm.byteOffset + pdfiumWasm.byteLength) });
pdfium.PDFiumExt_Init();
const bytes = readFileSync(`${top}assets/samples/architectural-plan.pdf`);
const address = pdfium.pdfium.wasmExports.malloc(bytes.length);
pdfium.pdfium.HEAPU8.set(bytes, address);
const doc = pdfium.FPDF_LoadMemDocument(address, bytes.length, '');
const page = pdfium.FPDF_LoadPage(doc, 0);
const size = { width: pdfium.FPDF_GetPageWidthF(page), height: pdfium.FPDF_GetPageHeightF(page) };
const content = readPageContent(pdfium, page, size.height);
pdfium.FPDF_ClosePage(page);
const input = JSON.stringify({ ...size, ...content });

const times = [];
let regions = 0;
for (let i = 0; i < 5; i += 1) {
  const start = performance.now();
  const answer = JSON.parse(raw.analyseDrawing(input));
  times.push(performance.now() - start);
  regions = answer.ok?.regions.length ?? -1;
}
const median = times.sort((a, b) => a - b)[2];
const wasmMb = raw.HEAPU8.length / 1024 / 1024;
const native = JSON.parse(
  execFileSync(`${top}build/bench/bench_drawing_analysis`, ['--benchmark_format=json', '--benchmark_min_time=0.2'], { encoding: 'utf8' }),
).benchmarks[0];
console.log(`A1 sample analysis: ${regions} regions, ${content.segments.length / 4} lines, ${content.textRuns.length} text runs`);
console.log(`  WebAssembly ${(median / 1000).toFixed(3)} s, module memory ${wasmMb.toFixed(0)} MB (goal < 2 s in the browser)`);
console.log(
  `  native      ${(native.real_time / 1000).toFixed(3)} s, peak RSS ${native.peak_rss_mb.toFixed(0)} MB; ratio ${(median / native.real_time).toFixed(2)}×`,
);
