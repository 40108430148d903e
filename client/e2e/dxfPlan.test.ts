// A DXF plan as design offices send it (millimetres, blocks, Korean MTEXT; assets/samples, made by
// make_dxf_plan.mjs) in the standalone editor: it opens fitted, shows its text, and a length
// measured along its bottom wall reads the wall's real length without any calibration.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import type { Page } from '@playwright/test';
import { loadEngineForNode } from '../core/engine/node';
import { CadDocument } from '../editor/documents/cadDocument';
import { expect, test } from './fixtures';

const samples = fileURLToPath(new URL('../../assets/samples/', import.meta.url));
const PLAN = `${samples}millimetre-plan.dxf`;
const PLAN_WIDTH_MM = 24000;
const FIRST_LOAD = { timeout: 30_000 };

interface Markup {
  type: string;
  label?: string | null;
}

/** Where a drawing point (millimetres) lies on the screen, read from the canvas's view. */
async function screenPoint(page: Page, doc: CadDocument, x: number, y: number) {
  const canvas = page.getByTestId('drawing-canvas');
  const box = (await canvas.boundingBox())!;
  const zoom = Number(await canvas.getAttribute('data-zoom'));
  const [panX, panY] = (await canvas.getAttribute('data-pan'))!.split(',').map(Number) as [number, number];
  const k = doc.geometry.pointsPerUnit;
  const { minX, maxY } = doc.geometry.bounds;
  return { x: box.x + panX + (x - minX) * k * zoom, y: box.y + panY + (maxY - y) * k * zoom };
}

/** Dark (text-coloured) device pixels of the canvas in a square around a screen point. */
function darkPixelsAround(page: Page, at: { x: number; y: number }, half: number): Promise<number> {
  return page.evaluate(
    ({ x, y, half }) => {
      const canvas = document.querySelector<HTMLCanvasElement>('[data-testid="drawing-canvas"]')!;
      const rect = canvas.getBoundingClientRect();
      const ratio = canvas.width / rect.width;
      const pixels = canvas
        .getContext('2d')!
        .getImageData(
          Math.round((x - rect.left - half) * ratio),
          Math.round((y - rect.top - half) * ratio),
          Math.round(2 * half * ratio),
          Math.round(2 * half * ratio),
        ).data;
      let dark = 0;
      for (let i = 0; i < pixels.length; i += 4) if (pixels[i]! < 90 && pixels[i + 1]! < 90 && pixels[i + 2]! < 90) dark += 1;
      return dark;
    },
    { ...at, half },
  );
}

test('a millimetre plan opens fitted, shows its Korean text and measures its wall in real length', async ({ page, server }, info) => {
  const doc = CadDocument.open(new Uint8Array(readFileSync(PLAN)), await loadEngineForNode());
  await page.setViewportSize({ width: 1280, height: 900 });
  await page.goto(`${server.url}/editor`);
  const chooser = page.waitForEvent('filechooser');
  await page.getByRole('button', { name: 'PDF 열기' }).first().click();
  await (await chooser).setFiles(PLAN);
  const canvas = page.getByTestId('drawing-canvas');
  await expect(page.getByTestId('status-text')).toHaveText('millimetre-plan.dxf · 1쪽', FIRST_LOAD);
  await expect(canvas).toHaveAttribute('data-rendered-page', '0');

  // Fitted: the whole page on screen, filling nine tenths of the view on its tighter axis.
  await expect(page.getByTestId('zoom-readout')).toHaveText('100%');
  const box = (await canvas.boundingBox())!;
  const zoom = Number(await canvas.getAttribute('data-zoom'));
  const [width, height] = (await canvas.getAttribute('data-page-size'))!.split(',').map(Number) as [number, number];
  expect(Math.max((width * zoom) / box.width, (height * zoom) / box.height)).toBeCloseTo(0.9, 2);
  // The drawing's units are its scale: 1:50 for a plan this size, shown as set.
  await expect(page.getByTestId('status-scale')).toHaveText(/^축척 1:50 \(/);
  await expect(page.getByTestId('scale-badge')).toHaveText('축척 1:50');

  // The room name is drawn (dark glyphs where it stands); the note on a switched-off layer is not.
  await page.screenshot({ path: info.outputPath('millimetre-plan-fitted.png') });
  expect(await darkPixelsAround(page, await screenPoint(page, doc, 6000, 4000), 12)).toBeGreaterThan(15);
  expect(await darkPixelsAround(page, await screenPoint(page, doc, 18000, 3000), 12)).toBe(0);

  // Zoomed in, the text stays sharp vectors; "화면 초기화" brings back the fitted view.
  for (let i = 0; i < 6; i++) await page.getByRole('button', { name: 'Zoom in' }).click();
  await page.screenshot({ path: info.outputPath('millimetre-plan-zoomed.png') });
  await page.getByRole('button', { name: '화면 초기화' }).click();
  await expect(page.getByTestId('zoom-readout')).toHaveText('100%');

  // A length from near one end of the bottom wall to near the other snaps to its corners.
  await page.keyboard.press('l');
  const from = await screenPoint(page, doc, 60, 80);
  const to = await screenPoint(page, doc, PLAN_WIDTH_MM - 60, 80);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 5 });
  await page.mouse.up();
  const made = (await page.evaluate(() => window.veridraftEditor!.annotations())) as Markup[];
  expect(made.map((m) => [m.type, m.label])).toEqual([['dimension', '24.000 m']]);
});
