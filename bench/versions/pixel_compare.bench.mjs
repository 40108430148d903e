// The red/blue compare of two A1 pages rasterised at 150 dpi (3508 × 2480): the engine in
// WebAssembly (copying both rasters into its heap and the overlay out, as the compare worker does)
// beside the usual npm pixel-diff package on the same buffers, in one run.
// Goals (read, not asserted): the engine ≥ 3× faster than pixelmatch, and under 150 ms.
import { importClientModule, loadEngineModule, medianMs } from '../editor/clientModules.mjs';

const WIDTH = 3508;
const HEIGHT = 2480;
const THRESHOLD = 160;
const RUNS = 7;

// A drawing-like raster: white paper, a grid of dark lines; the second page moves every fifth line.
function page(shift) {
  const data = new Uint8ClampedArray(WIDTH * HEIGHT * 4).fill(255);
  const ink = (x, y) => data.fill(20, (y * WIDTH + x) * 4, (y * WIDTH + x) * 4 + 3);
  for (let line = 0; line < 120; line++) {
    const y = 10 + line * 20 + (line % 5 === 0 ? shift : 0);
    for (let x = 40; x < WIDTH - 40; x++) ink(x, y);
    const x = 15 + line * 29 + (line % 5 === 0 ? shift : 0);
    for (let yy = 30; yy < HEIGHT - 30; yy++) ink(x, yy);
  }
  return data;
}

const before = page(0);
const after = page(3);
const raw = await loadEngineModule();
const { default: pixelmatch } = await importClientModule('pixelmatch');

const size = WIDTH * HEIGHT * 4;
const overlay = new Uint8ClampedArray(size);
let counts = null;
const engineMs = await medianMs(RUNS, () => {
  const address = raw._malloc(size * 3);
  raw.HEAPU8.set(before, address);
  raw.HEAPU8.set(after, address + size);
  counts = raw.comparePixels(address, address + size, WIDTH, HEIGHT, THRESHOLD, address + 2 * size, false);
  overlay.set(raw.HEAPU8.subarray(address + 2 * size, address + 3 * size));
  raw._free(address);
});
const diffOut = new Uint8ClampedArray(size);
let mismatched = 0;
const pixelmatchMs = await medianMs(RUNS, () => {
  mismatched = pixelmatch(before, after, diffOut, WIDTH, HEIGHT, { threshold: 0.1 });
});

console.log(`compare ${WIDTH}×${HEIGHT}: engine (wasm) ${engineMs.toFixed(1)} ms · pixelmatch ${pixelmatchMs.toFixed(1)} ms · ${(pixelmatchMs / engineMs).toFixed(1)}× faster`);
console.log(`  engine: ${counts.added} added, ${counts.removed} removed, ${counts.unchanged} unchanged px; pixelmatch: ${mismatched} differing px`);
console.log(`  goals: ≥ 3× faster ${pixelmatchMs / engineMs >= 3 ? 'met' : 'NOT met'}; < 150 ms ${engineMs < 150 ? 'met' : 'NOT met'}`);
