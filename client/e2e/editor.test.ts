// The standalone editor at "/editor" with the sample drawings of assets/samples.
import { fileURLToPath } from 'node:url';
import type { Page } from '@playwright/test';
import { expect, test } from './fixtures';

const samples = fileURLToPath(new URL('../../assets/samples/', import.meta.url));
// At 2 × a 2× display an A1 page would be just over 64 MP; the cap holds it there.
const A1_RENDER_SCALE = Math.sqrt(64_000_000 / (2384 * 1684));

type Pick = string | { name: string; mimeType: string; buffer: Buffer };

async function openWith(page: Page, button: 'PDF 열기' | 'PDF 추가', file: Pick) {
  const chooser = page.waitForEvent('filechooser');
  await page.getByRole('button', { name: button }).first().click();
  await (await chooser).setFiles(typeof file === 'string' ? `${samples}${file}` : file);
}

// The first PDF of a page compiles PDFium (4.6 MB of WebAssembly) on a shared 2-core machine.
const FIRST_LOAD = { timeout: 30_000 };

const canvas = (page: Page) => page.getByTestId('drawing-canvas');
const zoom = async (page: Page) => Number(await canvas(page).getAttribute('data-zoom'));

test.describe.configure({ mode: 'serial' });

test.describe('on a 2× display', () => {
  test.use({ deviceScaleFactor: 2 });

  test('opens the sample PDF, pages through it and renders the A1 page under the pixel cap', async ({ page, server }) => {
    await page.goto(`${server.url}/editor`);
    await expect(page.getByRole('heading', { name: '베리드래프트' })).toBeVisible();
    await expect(page.getByTestId('status-text')).toHaveText('PDF를 열어 시작하세요');

    await openWith(page, 'PDF 열기', 'architectural-plan.pdf');
    await expect(page.getByTestId('status-text')).toHaveText('architectural-plan.pdf · 3쪽', FIRST_LOAD);
    await expect(page.getByTestId('page-indicator')).toHaveText('페이지 1/3');
    await expect(canvas(page)).toHaveAttribute('data-rendered-page', '0');
    expect(Number(await canvas(page).getAttribute('data-render-scale'))).toBeCloseTo(A1_RENDER_SCALE, 6);

    const previous = page.getByRole('button', { name: '이전 페이지' });
    const next = page.getByRole('button', { name: '다음 페이지' });
    await expect(previous).toBeDisabled();
    await next.click();
    await expect(page.getByTestId('page-indicator')).toHaveText('페이지 2/3');
    await expect(canvas(page)).toHaveAttribute('data-rendered-page', '1');
    // An A3 page is small enough for the full 2 × device pixel ratio.
    await expect(canvas(page)).toHaveAttribute('data-render-scale', '4');
    await next.click();
    await expect(next).toBeDisabled();
    await previous.click();
    await expect(page.getByTestId('page-indicator')).toHaveText('페이지 2/3');
  });
});

test('zoom stays within 0.05..20 by buttons and wheel, and the read-out follows the fit', async ({ page, server }) => {
  await page.goto(`${server.url}/editor`);
  await openWith(page, 'PDF 열기', 'architectural-plan.pdf');
  await expect(page.getByTestId('zoom-readout')).toHaveText('100%', FIRST_LOAD);

  const zoomIn = page.getByRole('button', { name: 'Zoom in' });
  for (let i = 0; i < 45; i++) await zoomIn.click();
  await expect.poll(() => zoom(page)).toBe(20);

  await page.getByRole('button', { name: '화면 초기화' }).click();
  await expect(page.getByTestId('zoom-readout')).toHaveText('100%');
  await page.keyboard.press('Control+Equal');
  await expect(page.getByTestId('zoom-readout')).toHaveText('120%');
  await page.keyboard.press('Control+Digit0');
  await expect(page.getByTestId('zoom-readout')).toHaveText('100%');

  const box = (await canvas(page).boundingBox())!;
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  const before = await zoom(page);
  await page.keyboard.down('Control');
  await page.mouse.wheel(0, 100);
  await expect.poll(() => zoom(page)).toBeCloseTo(before * Math.exp(-0.8), 6);
  for (let i = 0; i < 10; i++) await page.mouse.wheel(0, 400);
  await page.keyboard.up('Control');
  await expect.poll(() => zoom(page)).toBe(0.05);

  // A plain pixel wheel pans and leaves the zoom alone.
  await page.mouse.wheel(0, 100);
  expect(await zoom(page)).toBe(0.05);
});

test('pans with Space + drag and the middle button, never losing the page', async ({ page, server }) => {
  await page.goto(`${server.url}/editor`);
  await openWith(page, 'PDF 열기', 'floor-plan.png');
  await expect(canvas(page)).toHaveAttribute('data-rendered-page', '0', FIRST_LOAD);
  const pan = async () => (await canvas(page).getAttribute('data-pan'))!.split(',').map(Number) as [number, number];
  const box = (await canvas(page).boundingBox())!;
  const centre = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  const [x0, y0] = await pan();

  await page.mouse.move(centre.x, centre.y);
  await page.keyboard.down('Space');
  await page.mouse.down();
  await page.mouse.move(centre.x + 40, centre.y + 25, { steps: 4 });
  await page.mouse.up();
  await page.keyboard.up('Space');
  await expect.poll(pan).toEqual([x0 + 40, y0 + 25]);

  // A middle-button drag far to the left stops where 160 px of the page remain (view ≥ 640 px).
  await page.mouse.move(centre.x, centre.y);
  await page.mouse.down({ button: 'middle' });
  await page.mouse.move(centre.x - 5000, centre.y, { steps: 5 });
  await page.mouse.up({ button: 'middle' });
  const pageWidth = Number(await canvas(page).getAttribute('data-zoom')) * 1560;
  await expect.poll(async () => (await pan())[0]).toBe(Math.round(160 - pageWidth));
});

test('the sheet list shows lazy thumbnails with markup badges for the active file', async ({ page, server }) => {
  await page.goto(`${server.url}/editor`);
  await openWith(page, 'PDF 열기', 'architectural-plan.pdf');
  for (const p of [0, 1, 2]) {
    await expect(page.getByTestId(`thumb-f0-${p}`).locator('img')).toHaveAttribute('src', /^data:image\/jpeg/, FIRST_LOAD);
  }
  const thumb = page.getByTestId('thumb-f0-0').locator('img');
  expect(await thumb.evaluate((img: HTMLImageElement) => img.naturalWidth)).toBe(100);

  await page.evaluate(() => {
    const base = {
      type: 'rect',
      source: 'user',
      status: 'active',
      style: {},
      createdAt: '2025-01-01T00:00:00.000Z',
      updatedAt: '2025-01-01T00:00:00.000Z',
      geometry: {
        type: 'rect',
        points: [
          { x: 100, y: 100 },
          { x: 400, y: 100 },
          { x: 400, y: 300 },
          { x: 100, y: 300 },
        ],
      },
    };
    window.veridraftEditor!.applyBatch(
      [0, 0, 1].map((pageIndex, i) => ({ op: 'add', annotation: { ...base, id: `ann_${i}`, pageIndex, fileId: 'f0' } })) as never,
    );
  });
  await expect(page.getByText('마크업 3개').first()).toBeVisible();
  await expect(page.getByTestId('thumb-f0-0').getByTitle('이 페이지 마크업 2개')).toHaveText('2');
  await expect(page.getByTestId('thumb-f0-1').getByTitle('이 페이지 마크업 1개')).toHaveText('1');
  await expect(page.getByTestId('thumb-f0-2').locator('.vd-badge')).toHaveCount(0);

  await page.getByRole('button', { name: '실행 취소 (⌘Z)' }).click();
  await expect(page.getByTestId('thumb-f0-0').locator('.vd-badge')).toHaveCount(0);

  await page.getByTestId('thumb-f0-2').click();
  await expect(page.getByTestId('page-indicator')).toHaveText('페이지 3/3');
});

test('opens the PNG and DXF samples side by side', async ({ page, server }) => {
  await page.goto(`${server.url}/editor`);
  await openWith(page, 'PDF 열기', 'floor-plan.png');
  await expect(page.getByTestId('status-text')).toHaveText('floor-plan.png · 1쪽');
  await expect(canvas(page)).toHaveAttribute('data-rendered-page', '0');
  await expect(page.getByLabel('시트 목록')).toHaveCount(0);

  await openWith(page, 'PDF 추가', 'floor-plan.dxf');
  await expect(page.getByTestId('status-text')).toHaveText('floor-plan.dxf · 1쪽');
  await expect(canvas(page)).toHaveAttribute('data-rendered-page', '0');
  await expect(page.getByTestId('thumb-f1-0').locator('img')).toHaveAttribute('src', /^data:image\/jpeg/);

  // Removing the active DXF brings back the PNG.
  await page.getByRole('button', { name: '세트에서 제거' }).last().click();
  await expect(page.getByTestId('status-text')).toHaveText('floor-plan.png · 1쪽');
});

test.describe('a file that cannot be opened shows "오류" with the engine’s message', () => {
  const cases = [
    { name: 'broken.pdf', mimeType: 'application/pdf', text: 'this is not a PDF', message: 'PDF 형식이 아니거나 손상된 파일입니다 (PDFium 오류 3)' },
    {
      name: 'broken.dxf',
      mimeType: 'application/dxf',
      text: '0\nSECTION\nBAD\n',
      message: "CadDocument: DXF parse failed — line 3: group code expected, found 'BAD'",
    },
  ];
  for (const c of cases) {
    test(c.name, async ({ page, server }) => {
      await page.goto(`${server.url}/editor`);
      await openWith(page, 'PDF 열기', { name: c.name, mimeType: c.mimeType, buffer: Buffer.from(c.text) });
      await expect(page.getByRole('alert')).toContainText('오류', FIRST_LOAD);
      await expect(page.getByTestId('editor-error-message')).toHaveText(c.message);
      await expect(page.getByTestId('status-text')).toHaveText(`오류: ${c.message}`);
    });
  }
});
