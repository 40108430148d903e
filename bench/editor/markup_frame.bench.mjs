// Frame time of the editor canvas with 5,000 annotations of mixed kinds on one A1 page, in
// headless Chromium: panning at the fit zoom and at about 400 %, and the frames after zoom steps;
// each with page tiles and with the direct drawing they replaced. Goal: ≤ 16 ms per frame.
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

  const nextFrame = () => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  // Draws every markup every frame, as the canvas did before page tiles.
  const setDirect = (on) => canvas.evaluate((element, direct) => {
    if (direct) element.dataset.directDraw = '';
    else delete element.dataset.directDraw;
  }, on);
  const measure = async () => {
    const times = [];
    for (let i = 0; i < FRAMES; i++) {
      // A small pan: a full redraw of the page and every markup, or a copy of the cached tiles.
      await page.mouse.wheel(i % 2 ? 3 : -3, 0);
      await nextFrame();
      times.push(Number(await canvas.getAttribute('data-draw-ms')));
    }
    times.sort((a, b) => a - b);
    return { median: times[Math.floor(times.length / 2)], worst: times[times.length - 1] };
  };
  // Zoom steps: each one draws the tiles of a new zoom, a few per frame, until the view is complete.
  const zoomSteps = async () => {
    const times = [];
    for (let i = 0; i < 8; i++) {
      await page.keyboard.press(i % 2 ? 'Control+Minus' : 'Control+Equal');
      for (let frame = 0; frame < 12; frame++) {
        await nextFrame();
        times.push(Number(await canvas.getAttribute('data-draw-ms')));
      }
    }
    times.sort((a, b) => a - b);
    return { median: times[Math.floor(times.length / 2)], worst: times[times.length - 1] };
  };
  const both = async (work) => {
    const tiled = await work();
    await setDirect(true);
    const direct = await work();
    await setDirect(false);
    await nextFrame();
    return { tiled, direct };
  };
  const f = ({ median, worst }) => `median ${median.toFixed(2).padStart(6)} ms, worst ${worst.toFixed(2).padStart(6)} ms`;
  const print = (label, { tiled, direct }) => {
    console.log(`  ${label.padEnd(18)} page tiles    ${f(tiled)}  (goal ≤ 16 ms)`);
    console.log(`  ${''.padEnd(18)} direct draw   ${f(direct)}  (every markup every frame, replaced)`);
  };

  console.log('canvas frame with 5,000 annotations on an A1 page (headless Chromium)');
  print('fit zoom, pan', await both(measure));
  print('zoom steps', await both(zoomSteps));
  const readoutPercent = async () => Number((await page.getByTestId('zoom-readout').textContent()).replace('%', ''));
  for (let i = 0; i < 20 && (await readoutPercent()) < 400; i++) {
    await page.keyboard.press('Control+Equal');
    await nextFrame();
  }
  print(`${await readoutPercent()}%, pan`, await both(measure));
} finally {
  await browser.close();
  server.stop();
}
