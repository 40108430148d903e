// Opening a 20 MB DXF of 50,000 inserts of 20 block kinds in the editor, in headless Chromium: the
// time to the file's ready state (engine parse in WebAssembly included), to the first fitted
// frame and to the fitted view's last tile, and the frame times of panning at the fit zoom and at
// about 400 % (vector tiles).
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { blockFieldDxf } from '../../assets/samples/make_dxf_plan.mjs';
import { launchChromium } from '../common/browser.mjs';
import { startServer } from '../common/server.mjs';

const FRAMES = 40;
const folder = mkdtempSync(join(tmpdir(), 'vd-dxf-bench-'));
const file = join(folder, 'block-field.dxf');
writeFileSync(file, blockFieldDxf({ inserts: 50000, kinds: 20, targetBytes: 20 * 1024 * 1024 }));

const server = await startServer({ client: true });
const browser = await launchChromium();
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  await page.goto(`${server.url}/editor`);
  const canvas = page.getByTestId('drawing-canvas');
  // Every frame's time, status and draw time, logged in the page: the main thread is busy for
  // long stretches, so the figures are read there rather than by polling from outside.
  await page.evaluate(() => {
    const log = [];
    window.__dxfFrames = log;
    const tick = () => {
      const c = document.querySelector('[data-testid="drawing-canvas"]');
      log.push({
        t: performance.now(),
        status: document.querySelector('[data-testid="status-text"]')?.textContent ?? '',
        drawMs: Number(c?.dataset.drawMs ?? 0),
        page: Boolean(c?.dataset.pageSize),
      });
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  const chooser = page.waitForEvent('filechooser');
  await page.getByRole('button', { name: 'PDF 열기' }).first().click();
  const started = await page.evaluate(() => performance.now());
  await (await chooser).setFiles(file);
  await page.getByTestId('status-text').filter({ hasText: 'block-field.dxf · 1쪽' }).waitFor({ timeout: 120_000 });
  // Until the frames have been short for a while: every tile of the fitted view is drawn.
  await page.waitForFunction(
    () => {
      const log = window.__dxfFrames;
      const last = log.slice(-30);
      return last.length === 30 && last.every((f) => f.page && f.drawMs < 5);
    },
    null,
    { timeout: 120_000, polling: 500 },
  );
  const frames = await page.evaluate(() => window.__dxfFrames);
  const firstShown = frames.find((f) => f.page && f.t > started);
  const ready = frames.find((f) => f.status.includes('block-field.dxf · 1쪽'));
  const complete = frames.filter((f) => f.drawMs >= 5).at(-1) ?? firstShown;

  const nextFrame = () => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  const box = await canvas.boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  const pan = async () => {
    const times = [];
    for (let i = 0; i < FRAMES; i++) {
      await page.mouse.wheel(i % 2 ? 40 : -40, 0);
      await nextFrame();
      times.push(Number(await canvas.getAttribute('data-draw-ms')));
    }
    times.sort((a, b) => a - b);
    return { median: times[Math.floor(times.length / 2)], p95: times[Math.floor(times.length * 0.95)] };
  };
  const f = ({ median, p95 }) => `median ${median.toFixed(2).padStart(6)} ms, p95 ${p95.toFixed(2).padStart(6)} ms`;
  console.log('20 MB DXF, 50,000 inserts of 20 blocks (headless Chromium)');
  console.log(`  ready (read + parse)   ${Math.round(ready.t - started)} ms`);
  console.log(`  first fitted frame     ${Math.round(firstShown.t - started)} ms`);
  console.log(`  fitted view complete   ${Math.round(complete.t - started)} ms  (all tiles drawn)`);
  console.log(`  fit zoom, pan          ${f(await pan())}  (goal ≤ 16 ms)`);
  const readoutPercent = async () => Number((await page.getByTestId('zoom-readout').textContent()).replace('%', ''));
  for (let i = 0; i < 20 && (await readoutPercent()) < 400; i++) {
    await page.keyboard.press('Control+Equal');
    await nextFrame();
  }
  console.log(`  ${`${await readoutPercent()}%, pan`.padEnd(22)} ${f(await pan())}  (goal ≤ 16 ms)`);
} finally {
  await browser.close();
  server.stop();
  rmSync(folder, { recursive: true, force: true });
}
