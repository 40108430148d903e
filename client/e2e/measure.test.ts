// Calibrating the sample PDF, measuring an area and a length, reading them in the take-off table
// and downloading the take-off CSV.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import type { Page } from '@playwright/test';
import { expect, test } from './fixtures';

const samples = fileURLToPath(new URL('../../assets/samples/', import.meta.url));
const FIRST_LOAD = { timeout: 30_000 };

interface Markup {
  type: string;
  label?: string | null;
  geometry: { type: string; points: { x: number; y: number }[] };
}

const markups = (page: Page) => page.evaluate(() => window.veridraftEditor!.annotations()) as Promise<Markup[]>;

test('calibrates, measures an area and a length, totals them and downloads the CSV', async ({ page, server }) => {
  await page.setViewportSize({ width: 1280, height: 900 });
  await page.goto(`${server.url}/editor`);
  const chooser = page.waitForEvent('filechooser');
  await page.getByRole('button', { name: 'PDF 열기' }).first().click();
  await (await chooser).setFiles(`${samples}architectural-plan.pdf`);
  const canvas = page.getByTestId('drawing-canvas');
  await expect(canvas).toHaveAttribute('data-rendered-page', '0', FIRST_LOAD);
  await page.getByRole('button', { name: '도면 스냅: 켜짐 (Alt: 일시 해제)' }).click();
  await expect(page.getByTestId('status-scale')).toHaveText('⚠ 축척 미설정');
  await expect(page.getByTestId('scale-badge')).toHaveText('축척 미설정');

  const box = (await canvas.boundingBox())!;
  const at = (x: number, y: number) => ({ x: box.x + box.width / 2 + x, y: box.y + box.height / 2 + y });
  const click = async (x: number, y: number) => {
    const p = at(x, y);
    await page.mouse.click(p.x, p.y);
  };
  const status = page.getByTestId('status-text');

  // A measuring tool on an uncalibrated page switches to calibrating.
  await page.keyboard.press('a');
  await click(-250, -150);
  await expect(status).toHaveText('도면 위에서 알려진 길이의 선을 그어주세요');
  await expect(page.locator('[data-tool="calibrate"]')).toHaveAttribute('aria-pressed', 'true');

  // 200 screen px are 10 m: every later figure is independent of the zoom.
  await click(-250, -150);
  await click(-50, -150);
  await expect(status).toHaveText('실제 길이를 입력하세요');
  const length = page.getByRole('spinbutton', { name: '실제 길이 (mm)' });
  await expect(length).toHaveValue('1000');
  await length.fill('10000');
  await length.press('Enter');
  await expect(status).toHaveText(/^축척 설정 완료 \(1mm = \d+\.\d{3}pt\)$/);
  await expect(page.getByTestId('status-scale')).toHaveText(/^축척 1:\d+ \(\d+\.\d{3} pt\/mm\)$/);
  await expect(page.getByTestId('scale-badge')).toHaveText(/^축척 1:\d+$/);

  // A 100 px square is 5 m × 5 m.
  await page.keyboard.press('a');
  for (const [x, y] of [
    [-250, -50],
    [-150, -50],
    [-150, 50],
    [-250, 50],
    [-245, -45],
  ])
    await click(x!, y!);
  await page.keyboard.press('l');
  const from = at(0, 150);
  const to = at(200, 150);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 5 });
  await page.mouse.up();

  const made = await markups(page);
  expect(made.map((m) => [m.type, m.label])).toEqual([
    ['measurement', '25.000 ㎡'],
    ['dimension', '10.000 m'],
  ]);

  await page.getByRole('button', { name: '마크업 목록', exact: true }).click();
  const table = page.getByRole('region', { name: '마크업 목록' });
  await expect(page.getByTestId('takeoff-count')).toHaveText('2 / 2개 표시');
  await table.getByRole('button', { name: '물량산출', exact: true }).click();
  await expect(table.getByRole('row').filter({ hasText: '측정-면적' })).toContainText('25.00');
  await expect(table.getByRole('row').filter({ hasText: '측정-길이' })).toContainText('10.00');
  await expect(page.getByTestId('takeoff-totals')).toContainText('총 면적 25.00 ㎡');
  await expect(page.getByTestId('takeoff-totals')).toContainText('총 길이 10.00 m');

  // Shown in pyeong the area changes, the CSV does not.
  await table.getByRole('button', { name: '평', exact: true }).click();
  await expect(page.getByTestId('takeoff-totals')).toContainText('총 면적 7.56 평');

  const download = page.waitForEvent('download');
  await table.getByRole('button', { name: 'CSV 내보내기' }).click();
  const file = await download;
  const now = new Date();
  const ymd = `${now.getFullYear()}${String(now.getMonth() + 1).padStart(2, '0')}${String(now.getDate()).padStart(2, '0')}`;
  expect(file.suggestedFilename()).toBe(`물량산출_${ymd}.csv`);
  const bytes = readFileSync((await file.path())!);
  expect([...bytes.subarray(0, 3)]).toEqual([0xef, 0xbb, 0xbf]);
  const lines = bytes.subarray(3).toString('utf8').split('\r\n');
  expect(lines[0]).toBe('#,분류 항목,종류,레이어,페이지,내용,측정값,단위,둘레(m),체적(㎥),단가(₩),금액(₩),분류(소스),상태,검토,색');
  expect(lines).toContain('물량산출 요약');
  expect(lines).toContain('총 면적,25.00 ㎡');
  expect(lines).toContain('총 길이,10.00 m');
  expect(lines.at(-1)).toBe('총 마크업 수,2 개');
});
