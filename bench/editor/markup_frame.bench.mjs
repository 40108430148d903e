// Frame time of the editor canvas with 5,000 annotations of mixed kinds on one A1 page, in
// headless Chromium, at the fit zoom and at about 400 %. Goal: ≤ 16 ms per frame.
import { launchChromium } from '../common/browser.mjs';
import { startServer } from '../common/server.mjs';
import { repoRoot } from './clientModules.mjs';
import { mixedMarkups } from './markups.mjs';

const FRAMES = 40;
const server = await startServer({ client: true });
const { url } = server;

const browser = await launchChromium();
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  await page.goto(`${url}/editor`);
  const chooser = page.waitForEvent('filechooser');
  await page.getByRole('button', { name: 'PDF 열기' }).first().click();
  await (await chooser).setFiles(`${repoRoot}assets/samples/architectural-plan.pdf`);
  const canvas = page.getByTestId('drawing-canvas');
  await canvas.and(page.locator('[data-rendered-page="0"]')).waitFor({ timeout: 60_000 });
  await page.evaluate((records) => window.veridraftEditor.applyBatch(records.map((annotation) => ({ op: 'add', annotation }))), mixedMarkups(5000));
  const box = await canvas.boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);

  const measure = async () => {
    const times = [];
    for (let i = 0; i < FRAMES; i++) {
      // A small pan forces one full redraw of the page and every markup.
      await page.mouse.wheel(i % 2 ? 3 : -3, 0);
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      times.push(Number(await canvas.getAttribute('data-draw-ms')));
    }
    times.sort((a, b) => a - b);
    return { median: times[Math.floor(times.length / 2)], worst: times[times.length - 1] };
  };

  console.log('canvas frame with 5,000 annotations on an A1 page (headless Chromium)');
  const fit = await measure();
  console.log(`  fit zoom         median ${fit.median.toFixed(2)} ms, worst ${fit.worst.toFixed(2)} ms  (goal ≤ 16 ms)`);
  const readoutPercent = async () => Number((await page.getByTestId('zoom-readout').textContent()).replace('%', ''));
  for (let i = 0; i < 20 && (await readoutPercent()) < 400; i++) {
    await page.keyboard.press('Control+Equal');
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  }
  const readout = `${await readoutPercent()}%`;
  const zoomed = await measure();
  console.log(`  ${readout.padEnd(16)} median ${zoomed.median.toFixed(2)} ms, worst ${zoomed.worst.toFixed(2)} ms  (goal ≤ 16 ms)`);
} finally {
  await browser.close();
  server.stop();
}
