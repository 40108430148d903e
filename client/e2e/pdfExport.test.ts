// Saving the marked-up PDF from the standalone editor and opening it again: the markups come back
// from the file, and any PDF viewer (PDFium here) shows them where they were drawn.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import type { Page } from '@playwright/test';
import { renderPage } from '../test/pdfiumRaster';
import { expect, test } from './fixtures';

const samples = fileURLToPath(new URL('../../assets/samples/', import.meta.url));
const FIRST_LOAD = { timeout: 30_000 };

interface Markup {
  id: string;
  type: string;
  pageIndex: number;
  geometry: { type: string; points: { x: number; y: number }[] };
  label?: string | null;
}

const markups = (page: Page) => page.evaluate(() => window.veridraftEditor!.annotations()) as Promise<Markup[]>;
const comparable = (list: Markup[]) =>
  list.map((m) => ({ id: m.id, type: m.type, pageIndex: m.pageIndex, geometry: m.geometry, label: m.label ?? null })).sort((a, b) => a.id.localeCompare(b.id));

async function open(page: Page, file: string | { name: string; mimeType: string; buffer: Buffer }) {
  const chooser = page.waitForEvent('filechooser');
  await page.getByRole('button', { name: 'PDF 열기' }).first().click();
  await (await chooser).setFiles(file);
}

test('saves the marked PDF, reopens it with the same markups, and PDFium shows them', async ({ page, server }) => {
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto(`${server.url}/editor`);
  await open(page, `${samples}architectural-plan.pdf`);
  await expect(page.getByTestId('status-text')).toHaveText('architectural-plan.pdf · 3쪽', FIRST_LOAD);
  const canvas = page.getByTestId('drawing-canvas');
  await expect(canvas).toHaveAttribute('data-rendered-page', '0', FIRST_LOAD);
  await page.getByRole('button', { name: '도면 스냅: 켜짐 (Alt: 일시 해제)' }).click();

  const box = (await canvas.boundingBox())!;
  const at = (x: number, y: number) => ({ x: box.x + box.width / 2 + x, y: box.y + box.height / 2 + y });
  const drag = async (from: [number, number], to: [number, number]) => {
    await page.mouse.move(at(...from).x, at(...from).y);
    await page.mouse.down();
    await page.mouse.move(at(...to).x, at(...to).y, { steps: 5 });
    await page.mouse.up();
  };
  await page.keyboard.press('r');
  await drag([-200, -150], [-60, -60]);
  await page.keyboard.press('t');
  await page.mouse.click(at(40, 20).x, at(40, 20).y);
  await page.getByTestId('inline-text-editor').fill('벽체 확인');
  await page.keyboard.press('Enter');
  await page.keyboard.press('w');
  await drag([60, 80], [200, 140]);
  await expect.poll(async () => (await markups(page)).length).toBe(3);
  const drawn = comparable(await markups(page));

  const download = page.waitForEvent('download');
  await page.getByRole('button', { name: '저장', exact: true }).click();
  const saved = await download;
  expect(saved.suggestedFilename()).toBe('architectural-plan_marked.pdf');
  await expect(page.getByTestId('status-text')).toHaveText('저장 완료 — 웹 (3개 마크업)', FIRST_LOAD);
  const bytes = readFileSync((await saved.path())!);

  // Reopened, the file brings its markups back into the store.
  await open(page, { name: 'architectural-plan_marked.pdf', mimeType: 'application/pdf', buffer: bytes });
  await expect(page.getByTestId('status-text')).toHaveText('architectural-plan_marked.pdf · 3쪽', FIRST_LOAD);
  await expect.poll(async () => comparable(await markups(page))).toEqual(drawn);

  // The rectangle's outline in the default blue sits where it was drawn; the original page is not blue there.
  const rect = drawn.find((m) => m.type === 'rect')!;
  const xs = rect.geometry.points.map((p) => p.x);
  const ys = rect.geometry.points.map((p) => p.y);
  const left = { x: Math.min(...xs), y: (Math.min(...ys) + Math.max(...ys)) / 2 };
  const marked = await renderPage(new Uint8Array(bytes), 0, 2);
  const original = await renderPage(new Uint8Array(readFileSync(`${samples}architectural-plan.pdf`)), 0, 2);
  const blueish = ([r, , b]: number[]) => b! > r! + 80;
  expect(blueish(marked.pixel(left.x, left.y))).toBe(true);
  expect(blueish(original.pixel(left.x, left.y))).toBe(false);
  // The text's first glyphs are ink on the saved page.
  const text = drawn.find((m) => m.type === 'text')!;
  let ink = 0;
  for (let dx = 0; dx < 40; dx++)
    for (let dy = 1; dy < 10; dy++) if (marked.pixel(text.geometry.points[0]!.x + dx, text.geometry.points[0]!.y - dy)[0]! < 100) ink++;
  expect(ink).toBeGreaterThan(20);
});
