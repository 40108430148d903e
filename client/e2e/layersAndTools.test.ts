// Layers and the tool chest in the standalone editor: new markups go to the active layer (the base
// layer while it is locked), locked and hidden layers cannot be picked, a rename is one undo step;
// a markup saved as a tool survives a reload and draws again through its number key.
import { fileURLToPath } from 'node:url';
import type { Page } from '@playwright/test';
import { drawRect } from './canvas';
import { expect, test } from './fixtures';

const samples = fileURLToPath(new URL('../../assets/samples/', import.meta.url));
const FIRST_LOAD = { timeout: 30_000 };

interface Markup {
  id: string;
  type: string;
  layer?: string | null;
  style: { strokeColor?: string; dashPattern?: number[] };
}

const markups = (page: Page) => page.evaluate(() => window.veridraftEditor!.annotations()) as Promise<Markup[]>;
const selection = (page: Page) => page.evaluate(() => window.veridraftEditor!.selection());

async function openEditor(page: Page, url: string) {
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto(`${url}/editor`);
  const chooser = page.waitForEvent('filechooser');
  await page.getByRole('button', { name: 'PDF 열기' }).first().click();
  await (await chooser).setFiles(`${samples}floor-plan.png`);
  await expect(page.getByTestId('drawing-canvas')).toHaveAttribute('data-rendered-page', '0', FIRST_LOAD);
}

/** A click at an offset from the canvas centre. */
async function clickAt(page: Page, dx: number, dy: number) {
  const box = (await page.getByTestId('drawing-canvas').boundingBox())!;
  await page.mouse.click(box.x + box.width / 2 + dx, box.y + box.height / 2 + dy);
}

test('new markups go to the active layer or the base layer; locked and hidden layers cannot be picked; a rename is one undo step', async ({ page, server }) => {
  await openEditor(page, server.url);
  await page.locator('[data-panel="layers"]').click();
  const panel = page.getByTestId('layers-panel');
  await panel.getByRole('button', { name: '새 레이어' }).click();
  await panel.getByRole('textbox', { name: '레이어 이름' }).fill('배관');
  await page.keyboard.press('Enter');
  const row = panel.locator('[data-layer="배관"]');
  await row.getByRole('radio').check();

  await drawRect(page, -200, -100);
  await expect.poll(async () => (await markups(page)).map((m) => m.layer)).toEqual(['배관']);

  // Locking the active layer sends new markups to "기본"; its own markups cannot be picked.
  await row.getByRole('button', { name: '레이어 잠금' }).click();
  await drawRect(page, 100, -100);
  await expect.poll(async () => (await markups(page)).map((m) => m.layer)).toEqual(['배관', '기본']);
  await page.keyboard.press('v');
  await clickAt(page, -200, -100);
  expect(await selection(page)).toEqual([]);
  await clickAt(page, 100, -100);
  expect(await selection(page)).toHaveLength(1);

  // Hidden: not drawn and not hit.
  await row.getByRole('button', { name: '레이어 잠금 해제' }).click();
  await row.getByRole('button', { name: '레이어 숨김' }).click();
  await clickAt(page, -200, -100);
  expect(await selection(page)).toEqual([]);
  await row.getByRole('button', { name: '레이어 표시' }).click();

  // Rename rewrites the markups; one undo puts both the name and the markups back.
  await row.getByRole('button', { name: '배관' }).click();
  await panel.getByRole('textbox').fill('설비');
  await page.keyboard.press('Enter');
  await expect(panel.locator('[data-layer="설비"]')).toBeVisible();
  await expect.poll(async () => (await markups(page)).map((m) => m.layer)).toEqual(['설비', '기본']);
  await page.keyboard.press('Control+z');
  await expect(panel.locator('[data-layer="배관"]')).toBeVisible();
  await expect(panel.locator('[data-layer="설비"]')).toHaveCount(0);
  await expect.poll(async () => (await markups(page)).map((m) => m.layer)).toEqual(['배관', '기본']);
});

test('a markup saved as a tool survives a reload and draws again through its number key', async ({ page, server }) => {
  await openEditor(page, server.url);
  // A built-in review cloud: red and dashed.
  await page.locator('[data-panel="toolchest"]').click();
  const chest = page.getByTestId('tool-chest');
  await chest.locator('[data-entry="set:architect:rev-cloud"]').click();
  await expect(page.locator('[data-tool="markup-cloud"]')).toHaveAttribute('aria-pressed', 'true');
  await expect(page.getByTestId('status-text')).toHaveText(/^도구 적용됨: 수정요청 구름/);
  // The panel floats over the drawing: out of the way before drawing.
  await page.locator('[data-panel="toolchest"]').click();
  await expect(chest).toBeHidden();
  const cloud = async () => {
    await clickAt(page, -150, -100);
    await clickAt(page, -50, -100);
    await clickAt(page, -100, -20);
    await clickAt(page, -150, -100);
  };
  await cloud();
  await expect.poll(async () => (await markups(page)).map((m) => [m.type, m.style.strokeColor, m.style.dashPattern])).toEqual([['cloud', '#DC2626', [4, 3]]]);

  await page.keyboard.press('v');
  await page.mouse.move(0, 0);
  const box = (await page.getByTestId('drawing-canvas').boundingBox())!;
  await page.mouse.click(box.x + box.width / 2 - 50, box.y + box.height / 2 - 100, { button: 'right' });
  await page.getByRole('menuitem', { name: '도구로 저장' }).click();
  await expect(page.getByTestId('status-text')).toHaveText('도구 모음에 저장되었습니다 — 빨간 마크업');

  await page.reload();
  await openEditor(page, server.url);
  await page.locator('[data-panel="toolchest"]').click();
  const mine = page.getByTestId('tool-chest').locator('[data-set="my-tools"]');
  await mine.getByRole('button', { name: '빨간 마크업' }).click();
  await page.locator('[data-panel="toolchest"]').click();
  await page.keyboard.press('v');
  await expect(page.locator('[data-tool="select"]')).toHaveAttribute('aria-pressed', 'true');
  await page.keyboard.press('1');
  await expect(page.locator('[data-tool="markup-cloud"]')).toHaveAttribute('aria-pressed', 'true');
  await cloud();
  await expect.poll(async () => (await markups(page)).map((m) => [m.type, m.style.strokeColor])).toEqual([['cloud', '#DC2626']]);
  // The ninth slot never exists: "9" arms nothing.
  await page.keyboard.press('9');
  await expect(page.locator('[data-tool="markup-cloud"]')).toHaveAttribute('aria-pressed', 'true');
});
