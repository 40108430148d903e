// The editor's revision tools on two open drawings: the red/blue compare (run in a worker) with its
// swipe and blink views, the text search, and the take-off difference against a captured baseline.
import { writeFileSync } from 'node:fs';
import type { Page } from '@playwright/test';
import { PDFDocument, rgb } from 'pdf-lib';
import { expect, test } from './fixtures';
import { FIRST_LOAD, SAMPLE } from './projectSetup';

const SHOTS = process.env.VERIDRAFT_SHOTS_DIR;

async function revisedSample(): Promise<Buffer> {
  const doc = await PDFDocument.load(SAMPLE);
  doc.getPage(0).drawRectangle({ x: 100, y: 100, width: 300, height: 12, color: rgb(0, 0, 0) });
  return Buffer.from(await doc.save());
}

async function open(page: Page, button: 'PDF 열기' | 'PDF 추가' | 'Open PDF' | 'Add PDF', name: string, buffer: Buffer) {
  const chooser = page.waitForEvent('filechooser');
  await page.getByRole('button', { name: button }).first().click();
  await (await chooser).setFiles({ name, mimeType: 'application/pdf', buffer });
}

async function shot(page: Page, name: string) {
  if (SHOTS) writeFileSync(`${SHOTS}/${name}.png`, await page.screenshot());
}

const addedRect = {
  op: 'add',
  annotation: {
    id: 'diff-rect',
    type: 'rect',
    source: 'user',
    status: 'active',
    pageIndex: 0,
    fileId: 'f0',
    geometry: {
      type: 'rect',
      points: [
        { x: 100, y: 100 },
        { x: 200, y: 160 },
      ],
    },
    style: {},
    label: 'W1',
    subject: '벽체',
    createdAt: '2026-12-17T00:00:00Z',
    updatedAt: '2026-12-17T00:00:00Z',
  },
};

test('compares two drawings, searches their text and lists the take-off difference', async ({ page, server }) => {
  await page.setViewportSize({ width: 1440, height: 900 });
  await page.goto(`${server.url}/editor`);
  await open(page, 'PDF 열기', 'A-101.pdf', SAMPLE);
  await expect(page.getByTestId('drawing-canvas')).toHaveAttribute('data-rendered-page', '0', FIRST_LOAD);
  await open(page, 'PDF 추가', 'A-101-rev.pdf', await revisedSample());

  await page.getByRole('button', { name: '버전 비교' }).click();
  const panel = page.getByRole('complementary', { name: '버전 비교' });
  await panel.getByRole('combobox', { name: '기준(이전)', exact: true }).selectOption({ label: 'A-101.pdf' });
  await panel.getByRole('combobox', { name: '비교(현재)', exact: true }).selectOption({ label: 'A-101-rev.pdf' });
  await panel.getByRole('button', { name: '비교', exact: true }).click();
  await expect(panel.getByText(/^추가 [1-9]\d* · 삭제 0 픽셀$/)).toBeVisible(FIRST_LOAD);
  await expect(panel.getByText(/^변경률 \d+\.\d%$/)).toBeVisible();
  await shot(page, 'compare-ko');
  await panel.getByRole('radio', { name: '스와이프' }).check();
  await panel.getByRole('slider', { name: '스와이프 위치' }).fill('30');
  await panel.getByRole('radio', { name: '겹쳐 보기' }).check();
  await panel.getByRole('button', { name: '비교', exact: true }).click();
  await expect(panel.getByText('공통')).toBeVisible(FIRST_LOAD);
  await panel.getByRole('radio', { name: '결과' }).check();
  await shot(page, 'compare-overlay-ko');

  // The same page against itself changes nothing.
  await panel.getByRole('combobox', { name: '비교(현재)', exact: true }).selectOption({ label: 'A-101.pdf' });
  await panel.getByRole('button', { name: '비교', exact: true }).click();
  await expect(panel.getByText('변경률 0.0%')).toBeVisible(FIRST_LOAD);

  await page.getByRole('button', { name: '도면 텍스트 검색' }).click();
  const search = page.getByRole('complementary', { name: '도면 텍스트 검색' });
  await expect(search.getByText('검색어를 입력하세요')).toBeVisible();
  await search.getByRole('searchbox').fill('침실');
  await expect(search.getByText(/^\d+건 · 1개 페이지$/)).toBeVisible(FIRST_LOAD);
  await expect(search.locator('mark').first()).toHaveText('침실');
  await search.getByRole('searchbox').fill('없는말');
  await expect(search.getByText('검색 결과가 없습니다')).toBeVisible();
  await search.getByRole('button', { name: '텍스트 검색 닫기' }).click();

  await page.getByRole('button', { name: '물량차이' }).click();
  const diff = page.getByRole('complementary', { name: '물량차이 (버전간 물량산출)' });
  await expect(diff.getByText('현재 물량을 확정하면 이후 변경분(추가·삭제·변경)과 Δ금액을 자동 비교합니다.')).toBeVisible();
  await diff.getByRole('button', { name: '현재 물량 확정' }).click();
  await expect(diff.getByText('기준선 대비 물량 차이가 없습니다.')).toBeVisible();
  await page.evaluate((op) => window.veridraftEditor!.applyBatch([op as never]), addedRect);
  await expect(diff.getByText('추가 1')).toBeVisible();
  await expect(diff.getByRole('cell', { name: 'W1' })).toBeVisible();
  await shot(page, 'diff-ko');

  // The baseline (taken on the active drawing, the one added last) survives a reload.
  await page.reload();
  await open(page, 'PDF 열기', 'A-101-rev.pdf', await revisedSample());
  await expect(page.getByTestId('drawing-canvas')).toHaveAttribute('data-rendered-page', '0', FIRST_LOAD);
  await page.getByRole('button', { name: '물량차이' }).click();
  await expect(diff.getByText(/^확정 \d{4}-\d\d-\d\d \d\d:\d\d · 항목 0개$/)).toBeVisible();
});

test('shows the compare in English', async ({ page, server }) => {
  await page.setViewportSize({ width: 1440, height: 900 });
  await page.addInitScript(() => localStorage.setItem('veridraft.shellnav.v1', JSON.stringify({ lang: 'en' })));
  await page.goto(`${server.url}/editor`);
  await open(page, 'Open PDF', 'A-101.pdf', SAMPLE);
  await expect(page.getByTestId('drawing-canvas')).toHaveAttribute('data-rendered-page', '0', FIRST_LOAD);
  await page.getByRole('button', { name: 'Version compare' }).click();
  const panel = page.getByRole('complementary', { name: 'Version compare' });
  await expect(panel.getByText('Open 2+ PDFs to compare')).toBeVisible();
  await open(page, 'Add PDF', 'A-101-rev.pdf', await revisedSample());
  await panel.getByRole('combobox', { name: 'Base (before)', exact: true }).selectOption({ label: 'A-101.pdf' });
  await panel.getByRole('button', { name: 'Compare', exact: true }).click();
  await expect(panel.getByText(/^[1-9][\d]* added · 0 removed px$/)).toBeVisible(FIRST_LOAD);
  await expect(panel.getByText(/^\d+\.\d% changed$/)).toBeVisible();
  await page.getByRole('button', { name: 'Take-off diff' }).click();
  await shot(page, 'compare-en');
});
