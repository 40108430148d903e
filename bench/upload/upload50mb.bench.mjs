// Uploading a 100-page drawing end to end through the scan gate against a real server: authorize,
// PUT of the multipart form, promote, then the stored thumbnail (download, PDFium render of page 1
// at ≤ 480 px, JPEG, upload). Prints the seconds of each step and the server's peak memory
// (VmHWM) for a 50 MB and a 5 MB file. Goal: the peak grows by at most about one copy of the file.
import { randomBytes } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { spawnServer } from '../common/server.mjs';
import { importClientModule, require } from '../editor/clientModules.mjs';

const PAGES = 100;
const THUMB_PX = 480;
const MB = 1024 * 1024;

const { PDFDocument, concatTransformationMatrix, drawObject, popGraphicsState, pushGraphicsState } =
  await importClientModule('pdf-lib');
const { createCanvas } = require('@napi-rs/canvas');
const { init } = await importClientModule('@embedpdf/pdfium');
const pdfium = await init({ wasmBinary: readFileSync(require.resolve('@embedpdf/pdfium/pdfium.wasm')).buffer });
pdfium.PDFiumExt_Init();

// A PDF of `pages` A3 pages, each showing one uncompressed grey image, about `bytes` in all.
async function generatedPdf(bytes, pages) {
  const doc = await PDFDocument.create();
  const side = Math.floor(Math.sqrt(bytes / pages));
  for (let i = 0; i < pages; i++) {
    const page = doc.addPage([1190, 842]);
    const image = doc.context.register(
      doc.context.stream(randomBytes(side * side), {
        Type: 'XObject', Subtype: 'Image', Width: side, Height: side, ColorSpace: 'DeviceGray', BitsPerComponent: 8,
      }),
    );
    const name = page.node.newXObject('Im', image);
    page.pushOperators(pushGraphicsState(), concatTransformationMatrix(800, 0, 0, 600, 195, 121), drawObject(name), popGraphicsState());
  }
  return doc.save({ useObjectStreams: false });
}

function memoryMb(pid, field) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  const kb = Number(new RegExp(`${field}:\\s+(\\d+) kB`).exec(status)?.[1] ?? 0);
  return kb / 1024;
}

// Page 1 as a JPEG at most THUMB_PX on its longer side, as the thumbnail worker makes it.
function thumbnailJpeg(bytes) {
  const address = pdfium.pdfium.wasmExports.malloc(bytes.length);
  pdfium.pdfium.HEAPU8.set(bytes, address);
  const doc = pdfium.FPDF_LoadMemDocument(address, bytes.length, '');
  try {
    const size = pdfium.pdfium.wasmExports.malloc(8);
    pdfium.FPDF_GetPageSizeByIndexF(doc, 0, size);
    const width = pdfium.pdfium.getValue(size, 'float');
    const height = pdfium.pdfium.getValue(size + 4, 'float');
    pdfium.pdfium.wasmExports.free(size);
    const scale = Math.min(THUMB_PX / width, THUMB_PX / height, 2);
    const w = Math.max(1, Math.round(width * scale));
    const h = Math.max(1, Math.round(height * scale));
    const bitmap = pdfium.FPDFBitmap_CreateEx(w, h, 4, 0, 0);
    pdfium.FPDFBitmap_FillRect(bitmap, 0, 0, w, h, 0xffffffff);
    const page = pdfium.FPDF_LoadPage(doc, 0);
    pdfium.FPDF_RenderPageBitmap(bitmap, page, 0, 0, w, h, 0, 0x01 | 0x10);
    pdfium.FPDF_ClosePage(page);
    const buffer = pdfium.FPDFBitmap_GetBuffer(bitmap);
    const pixels = new Uint8ClampedArray(w * h * 4);
    pixels.set(pdfium.pdfium.HEAPU8.subarray(buffer, buffer + pixels.length));
    pdfium.FPDFBitmap_Destroy(bitmap);
    const canvas = createCanvas(w, h);
    const ctx = canvas.getContext('2d');
    const image = ctx.createImageData(w, h);
    image.data.set(pixels);
    ctx.putImageData(image, 0, 0);
    return canvas.encodeSync('jpeg', 85);
  } finally {
    pdfium.FPDF_CloseDocument(doc);
    pdfium.pdfium.wasmExports.free(address);
  }
}

async function run(label, pdfBytes) {
  const { pid, ready, stop } = spawnServer();
  try {
    const { url, key } = await ready;
    const call = async (path, body, token, method = 'POST') => {
      const response = await fetch(url + path, {
        method,
        headers: { apikey: key, 'Content-Type': 'application/json', Prefer: 'return=representation', Authorization: `Bearer ${token ?? key}` },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      const text = await response.text();
      if (!response.ok) throw new Error(`${path}: ${response.status} ${text}`);
      return text ? JSON.parse(text) : null;
    };
    const session = await call('/auth/v1/signup', { email: `upload-${Date.now()}@example.com`, password: 'correct horse 1' });
    const token = session.access_token;
    const [project] = await call('/rest/v1/projects', { name: 'Bench' }, token);
    const [sheet] = await call('/rest/v1/sheets', { project_id: project.id, name: 'B-1', sheet_no: 'B-1', version_no: 1, is_current: true, file_type: 'pdf' }, token);
    const realPath = `${project.id}/${sheet.id}__v1.pdf`;
    // Sign-up's password hashing is memory-hard: start the peak afresh ("5" resets VmHWM to VmRSS).
    writeFileSync(`/proc/${pid}/clear_refs`, '5');
    const baseline = memoryMb(pid, 'VmHWM');

    const times = {};
    const timed = async (name, work) => {
      const started = performance.now();
      const result = await work();
      times[name] = (performance.now() - started) / 1000;
      return result;
    };
    const gate = { sheet_id: sheet.id, real_path: realPath };
    const granted = await timed('authorize', () => call('/functions/v1/upload-scan', { action: 'authorize', ...gate }, token));
    await timed('put', async () => {
      const form = new FormData();
      form.append('cacheControl', '3600');
      form.append('', new Blob([pdfBytes], { type: 'application/pdf' }), 'B-1.pdf');
      const response = await fetch(granted.signedUrl, { method: 'PUT', headers: { 'x-upsert': 'false' }, body: form });
      if (!response.ok) throw new Error(`PUT: ${response.status} ${await response.text()}`);
    });
    const promoted = await timed('promote', () => call('/functions/v1/upload-scan', { action: 'promote', ...gate }, token));
    if (promoted.status !== 'clean') throw new Error(`promote: ${JSON.stringify(promoted)}`);
    await timed('thumbnail', async () => {
      const response = await fetch(`${url}/storage/v1/object/authenticated/drawings/${realPath}`, { headers: { apikey: key, Authorization: `Bearer ${token}` } });
      const jpeg = thumbnailJpeg(new Uint8Array(await response.arrayBuffer()));
      const thumb = await fetch(`${url}/storage/v1/object/drawings/${project.id}/thumb_${sheet.id}.jpg`, {
        method: 'POST',
        headers: { apikey: key, Authorization: `Bearer ${token}`, 'Content-Type': 'image/jpeg', 'x-upsert': 'true' },
        body: jpeg,
      });
      if (!thumb.ok) throw new Error(`thumbnail: ${thumb.status} ${await thumb.text()}`);
    });
    const peak = memoryMb(pid, 'VmHWM');
    const total = Object.values(times).reduce((a, b) => a + b, 0);
    const steps = Object.entries(times).map(([name, s]) => `${name} ${s.toFixed(2)} s`).join(', ');
    console.log(`${label}: ${(pdfBytes.length / MB).toFixed(1)} MB, ${PAGES} pages — ${total.toFixed(2)} s (${steps})`);
    console.log(`  server peak memory ${peak.toFixed(0)} MB (before the upload ${baseline.toFixed(0)} MB, growth ${(peak - baseline).toFixed(0)} MB = ${((peak - baseline) * MB / pdfBytes.length).toFixed(2)} × the file)`);
    return { growth: peak - baseline, size: pdfBytes.length / MB };
  } finally {
    stop();
  }
}

const large = await run('50 MB drawing', await generatedPdf(50 * MB, PAGES));
const small = await run('5 MB drawing', await generatedPdf(5 * MB, PAGES));
console.log(
  `memory growth per MB of file: 50 MB → ${(large.growth / large.size).toFixed(2)}, 5 MB → ${(small.growth / small.size).toFixed(2)} (goal: at most about 1)`,
);
