// The standalone editor never drops what the user drew unasked: a PDF that cannot be opened leaves
// the open one, replacing or removing files with unsaved markups asks first, a removed file takes its
// markups along; a malformed link address still starts the app.
import { fileURLToPath } from 'node:url';
import type { Page } from '@playwright/test';
import { drawRect } from './canvas';
import { expect, test } from './fixtures';

const samples = fileURLToPath(new URL('../../assets/samples/', import.meta.url));
const FIRST_LOAD = { timeout: 30_000 };

type Pick = string | { name: string; mimeType: string; buffer: Buffer };

async function openWith(page: Page, button: 'PDF 열기' | 'PDF 추가', file: Pick, confirmFirst?: '열기' | '취소') {
  const chooser = page.waitForEvent('filechooser');
  await page.getByRole('button', { name: button }).first().click();
  if (confirmFirst) {
    const ask = page.getByRole('alertdialog', { name: '저장하지 않은 마크업' });
    await expect(ask).toContainText('다른 PDF를 열면');
    await ask.getByRole('button', { name: confirmFirst, exact: true }).click();
    if (confirmFirst === '취소') return;
  }
  await (await chooser).setFiles(typeof file === 'string' ? `${samples}${file}` : file);
}

const stored = (page: Page) => page.evaluate(() => window.veridraftEditor!.annotations().map((a) => a.id));

test('a PDF that cannot be opened leaves the open file and its markups; replacing or removing asks first', async ({ page, server }) => {
  await page.goto(`${server.url}/editor`);
  await openWith(page, 'PDF 열기', 'floor-plan.png');
  await expect(page.getByTestId('drawing-canvas')).toHaveAttribute('data-rendered-page', '0', FIRST_LOAD);
  await drawRect(page, -100);
  await expect.poll(() => stored(page)).toHaveLength(1);
  const status = page.getByTestId('status-text');

  // Declining keeps everything; accepting a file that cannot be opened replaces nothing.
  await openWith(page, 'PDF 열기', 'architectural-plan.pdf', '취소');
  await openWith(page, 'PDF 열기', { name: 'broken.pdf', mimeType: 'application/pdf', buffer: Buffer.from('not a PDF') }, '열기');
  await expect(status).toHaveText(/^열기 실패: PDF 형식이 아니거나 손상된 파일입니다/, FIRST_LOAD);
  await expect(page.getByTestId('drawing-canvas')).toHaveAttribute('data-rendered-page', '0');
  expect(await stored(page)).toHaveLength(1);

  // An added file's markups leave with it, after asking.
  await openWith(page, 'PDF 추가', 'floor-plan.dxf');
  await expect(status).toHaveText('floor-plan.dxf · 1쪽', FIRST_LOAD);
  await drawRect(page, 60);
  await expect(page.getByLabel('시트 목록').getByText('마크업 2개')).toBeVisible();
  const remove = page.getByRole('button', { name: '세트에서 제거' }).last();
  await remove.click();
  const ask = page.getByRole('alertdialog', { name: '저장하지 않은 마크업' });
  await expect(ask).toContainText('"floor-plan.dxf"의 마크업 1개');
  await ask.getByRole('button', { name: '취소' }).click();
  expect(await stored(page)).toHaveLength(2);
  await remove.click();
  await ask.getByRole('button', { name: '빼기' }).click();
  await expect(status).toHaveText('floor-plan.png · 1쪽');
  await expect.poll(() => stored(page)).toHaveLength(1);
  await expect(page.locator('.vd-status')).toContainText('마크업 1개');
  // Undo reaches no markup of the removed file.
  await page.keyboard.press('Control+z');
  await page.keyboard.press('Control+z');
  await expect.poll(() => stored(page)).toHaveLength(0);
});

test('a malformed link address still starts the app', async ({ page, server }) => {
  const failures: string[] = [];
  page.on('pageerror', (error) => failures.push(error.message));
  await page.goto(`${server.url}/share/%zz`);
  await expect(page.locator('[data-link-page="share"]')).toBeVisible();
  expect(failures).toEqual([]);
});
