// Drawing every markup kind on the sample PDF with the tool rail's keys, then selecting, moving,
// undoing, copying and deleting them.
import { fileURLToPath } from 'node:url';
import type { Page } from '@playwright/test';
import { expect, test } from './fixtures';

const samples = fileURLToPath(new URL('../../assets/samples/', import.meta.url));
const FIRST_LOAD = { timeout: 30_000 };

interface Markup {
  id: string;
  type: string;
  geometry: { type: string; points: { x: number; y: number }[] };
  payload?: Record<string, unknown> | null;
  label?: string | null;
}

const markups = (page: Page) => page.evaluate(() => window.veridraftEditor!.annotations()) as Promise<Markup[]>;
const types = async (page: Page) => (await markups(page)).map((m) => (m.payload?.kind === 'ks-symbol' ? 'symbol' : m.type)).sort();

test.describe.configure({ mode: 'serial' });

test('draws every kind, moves, undoes, copies and deletes on the sample PDF', async ({ page, server }) => {
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto(`${server.url}/editor`);
  const chooser = page.waitForEvent('filechooser');
  await page.getByRole('button', { name: 'PDF 열기' }).first().click();
  await (await chooser).setFiles(`${samples}architectural-plan.pdf`);
  await expect(page.getByTestId('status-text')).toHaveText('architectural-plan.pdf · 3쪽', FIRST_LOAD);
  const canvas = page.getByTestId('drawing-canvas');
  await expect(canvas).toHaveAttribute('data-rendered-page', '0', FIRST_LOAD);
  // Ink under the pointer would pull points around; these checks are about the tools.
  await page.getByRole('button', { name: '도면 스냅: 켜짐 (Alt: 일시 해제)' }).click();

  const box = (await canvas.boundingBox())!;
  const at = (x: number, y: number) => ({ x: box.x + box.width / 2 + x, y: box.y + box.height / 2 + y });
  const drag = async (from: [number, number], to: [number, number]) => {
    const a = at(...from);
    const b = at(...to);
    await page.mouse.move(a.x, a.y);
    await page.mouse.down();
    await page.mouse.move(b.x, b.y, { steps: 5 });
    await page.mouse.up();
  };
  const click = async (x: number, y: number) => {
    const p = at(x, y);
    await page.mouse.click(p.x, p.y);
  };

  await page.keyboard.press('r');
  await drag([-300, -200], [-200, -120]);
  await page.keyboard.press('o');
  await drag([-150, -200], [-50, -120]);
  await page.keyboard.press('e');
  await drag([0, -200], [100, -170]);
  await page.keyboard.press('w');
  await drag([150, -200], [250, -120]);
  await page.keyboard.press('p');
  await click(-300, 0);
  await click(-250, 40);
  await page.mouse.dblclick(at(-200, 0).x, at(-200, 0).y);
  await page.keyboard.press('d');
  await click(-120, -20);
  await click(-40, -20);
  await click(-40, 60);
  await click(-118, -18);
  await page.keyboard.press('t');
  await click(40, 20);
  await page.getByTestId('inline-text-editor').fill('벽체 확인');
  await page.keyboard.press('Enter');
  await page.keyboard.press('q');
  await click(150, 100);
  await page.getByTestId('inline-text-editor').fill('누수 의심 구간');
  await page.keyboard.press('Enter');
  await page.getByRole('button', { name: '심볼 배치' }).click();
  await page.getByRole('menuitem', { name: '기둥' }).click();
  await click(250, 60);

  await expect.poll(() => types(page)).toEqual(['arrow', 'callout', 'cloud', 'highlight', 'oval', 'polyline', 'rect', 'symbol', 'text']);
  const all = await markups(page);
  expect(all.find((m) => m.type === 'polyline')!.geometry.points).toHaveLength(3);
  expect(all.find((m) => m.type === 'cloud')!.geometry.points).toHaveLength(3);
  expect(all.find((m) => m.type === 'callout')!.label).toBe('누수 의심 구간');

  // The drawn page against its reference, with nothing selected or hovering.
  await page.keyboard.press('v');
  await page.keyboard.press('Escape');
  await page.mouse.move(box.x + 5, box.y + 5);
  await expect(canvas).toHaveScreenshot('markups.png', { maxDiffPixelRatio: 0.01 });

  // Drag the rectangle by its edge: one move, undone and redone as one step.
  const rectBefore = all.find((m) => m.type === 'rect' && !m.payload)!;
  await drag([-300, -160], [-260, -140]);
  const moved = async () => (await markups(page)).find((m) => m.id === rectBefore.id)!.geometry.points[0]!;
  await expect.poll(async () => (await moved()).x).toBeGreaterThan(rectBefore.geometry.points[0]!.x);
  await page.keyboard.press('Control+z');
  await expect.poll(moved).toEqual(rectBefore.geometry.points[0]);
  await expect(page.getByTestId('status-text')).toHaveText('실행 취소');
  await page.keyboard.press('Control+Shift+z');
  await expect.poll(async () => (await moved()).x).toBeGreaterThan(rectBefore.geometry.points[0]!.x);

  // Copy and paste the selected rectangle; Delete removes the pasted copy.
  await page.keyboard.press('Control+c');
  await expect(page.getByTestId('status-text')).toHaveText('1개 마크업 복사됨');
  await page.keyboard.press('Control+v');
  await expect(page.getByTestId('status-text')).toHaveText('1개 마크업을 붙여넣었습니다');
  await expect.poll(async () => (await markups(page)).length).toBe(10);
  await page.keyboard.press('Delete');
  await expect(page.getByTestId('status-text')).toHaveText('삭제됨 (1개)');
  await expect.poll(async () => (await markups(page)).length).toBe(9);

  // Select all then Delete takes everything on the page as one undo step.
  await page.keyboard.press('Control+a');
  await page.keyboard.press('Delete');
  await expect.poll(async () => (await markups(page)).length).toBe(0);
  await page.keyboard.press('Control+z');
  await expect.poll(async () => (await markups(page)).length).toBe(9);
});

test('context menu, properties panel and callout handles', async ({ page, server }) => {
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto(`${server.url}/editor`);
  const chooser = page.waitForEvent('filechooser');
  await page.getByRole('button', { name: 'PDF 열기' }).first().click();
  await (await chooser).setFiles(`${samples}floor-plan.png`);
  const canvas = page.getByTestId('drawing-canvas');
  await expect(canvas).toHaveAttribute('data-rendered-page', '0', FIRST_LOAD);
  await page.getByRole('button', { name: '도면 스냅: 켜짐 (Alt: 일시 해제)' }).click();
  const box = (await canvas.boundingBox())!;
  const at = (x: number, y: number) => ({ x: box.x + box.width / 2 + x, y: box.y + box.height / 2 + y });

  await page.keyboard.press('r');
  await page.mouse.move(at(-200, -100).x, at(-200, -100).y);
  await page.mouse.down();
  await page.mouse.move(at(-100, -40).x, at(-100, -40).y, { steps: 4 });
  await page.mouse.up();
  await page.keyboard.press('q');
  await page.mouse.click(at(50, 80).x, at(50, 80).y);
  await page.getByTestId('inline-text-editor').fill('확인');
  await page.keyboard.press('Enter');
  await expect.poll(async () => (await markups(page)).length).toBe(2);
  await page.keyboard.press('v');

  // Right-click the rectangle's edge: the menu acts on it and closes before running.
  await page.mouse.click(at(-200, -70).x, at(-200, -70).y, { button: 'right' });
  const menu = page.getByRole('menu');
  await expect(menu.getByRole('menuitem', { name: '삭제' })).toBeVisible();
  await expect(menu.getByRole('menuitem', { name: '내용 수정' })).toHaveCount(0);
  await menu.getByRole('menuitem', { name: '복제' }).click();
  await expect(menu).toHaveCount(0);
  await expect(page.getByTestId('status-text')).toHaveText('1개 마크업을 복제했습니다');
  await expect.poll(async () => (await markups(page)).length).toBe(3);

  // The copy is selected: the properties panel sets its stroke width.
  const panel = page.getByRole('complementary', { name: '선택된 마크업 속성' });
  await panel.getByLabel(/선두께/).fill('4');
  await expect(panel).toContainText('선두께 4.0pt');
  const widths = async () => (await markups(page)).map((m) => (m as unknown as { style: { strokeWidth?: number } }).style.strokeWidth).sort();
  await expect.poll(widths).toEqual([1.5, 1.5, 4]);

  // Empty canvas: select all, Escape closes the menu first and then clears the selection.
  await page.mouse.click(at(300, -200).x, at(300, -200).y, { button: 'right' });
  await expect(menu.getByRole('menuitem', { name: '선택 해제' })).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(menu).toHaveCount(0);
  await expect(panel).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(panel).toHaveCount(0);

  // Select the callout by its box, then drag its tip.
  const callout = (await markups(page)).find((m) => m.type === 'callout')!;
  await page.mouse.click(at(50 + 24 + 40, 80 - 56 + 10).x, at(50 + 24 + 40, 80 - 56 + 10).y);
  await expect.poll(() => page.evaluate(() => window.veridraftEditor!.selection())).toEqual([callout.id]);
  await page.mouse.move(at(50, 80).x, at(50, 80).y);
  await page.mouse.down();
  await page.mouse.move(at(0, 150).x, at(0, 150).y, { steps: 4 });
  await page.mouse.up();
  await expect.poll(async () => (await markups(page)).find((m) => m.id === callout.id)!.geometry.points[0]!.y).toBeGreaterThan(callout.geometry.points[0]!.y);
});
