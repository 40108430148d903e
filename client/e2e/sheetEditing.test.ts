// A project sheet against a real server: a viewer's edits are refused where they start, a failed
// markup load is retried without losing what was drawn meanwhile, the calibration and the open
// sheet survive a reload, Ctrl+S saves now, and "도면에서 보기" shows the markup.
import type { Page } from '@playwright/test';
import { backendAs, signUp } from './accounts';
import { drawRect } from './canvas';
import { expect, test } from './fixtures';
import { FIRST_LOAD, addMember, createProject, uploadSample } from './projectSetup';

const LIVE = { timeout: 15_000 };

const stored = (page: Page) => page.evaluate(() => window.veridraftEditor?.annotations().map((a) => a.id) ?? []);

async function openProject(page: Page, name: string) {
  await page.reload();
  await page.getByRole('button', { name: new RegExp(name) }).click();
}

async function openSheet(page: Page) {
  await page.getByRole('list', { name: '도면 세트' }).locator('.vd-sheet-open').click();
  await expect(page.getByTestId('drawing-canvas')).toHaveAttribute('data-rendered-page', '0', FIRST_LOAD);
}

async function at(page: Page, dx: number, dy: number) {
  const box = (await page.getByTestId('drawing-canvas').boundingBox())!;
  return { x: box.x + box.width / 2 + dx, y: box.y + box.height / 2 + dy };
}

/** A signed-up owner with a project holding the uploaded sample sheet, on its sheet list. */
async function ownerWithSheet(page: Page, url: string, tag: string) {
  const email = `owner-${tag}@example.com`;
  await signUp(page, url, email, '김소장');
  const owner = await backendAs(url, email);
  const name = `현장 ${tag}`;
  const project = await createProject(owner.client, name);
  await openProject(page, name);
  await uploadSample(page);
  await expect(page.getByRole('list', { name: '도면 세트' }).locator('.vd-sheet-open')).toBeEnabled(FIRST_LOAD);
  const sheet = (await owner.client.from('sheets').select('id').eq('project_id', project).single()).data as { id: string };
  return { owner, project, sheet: sheet.id, name };
}

test('calibration and the open sheet survive a reload, Ctrl+S saves now, Back leaves the sheet', async ({ page, server }) => {
  test.setTimeout(120_000);
  await page.setViewportSize({ width: 1280, height: 900 });
  const { owner, project, sheet } = await ownerWithSheet(page, server.url, `${Date.now()}a`);
  await openSheet(page);
  await expect(page).toHaveURL(new RegExp(`/projects/${project}/sheets/${sheet}$`));
  const status = page.getByTestId('status-text');

  // Calibrate: 200 screen px are 10 m.
  await page.keyboard.press('c');
  for (const dx of [-250, -50]) {
    const p = await at(page, dx, -150);
    await page.mouse.click(p.x, p.y);
  }
  await page.getByRole('spinbutton', { name: '실제 길이 (mm)' }).fill('10000');
  await page.getByRole('spinbutton', { name: '실제 길이 (mm)' }).press('Enter');
  await expect(status).toHaveText(/^축척 설정 완료/);
  const badge = (await page.getByTestId('scale-badge').textContent())!;
  expect(badge).toMatch(/^축척 1:\d+$/);
  await expect
    .poll(async () => Object.keys(((await owner.client.from('sheets').select('calibration').eq('id', sheet).single()).data?.calibration ?? {}) as object))
    .toEqual(['0']);

  // Ctrl+S writes the drawn markup at once instead of opening the browser's save dialog.
  await drawRect(page, 0, 0, 80, 50);
  await page.keyboard.press('Control+s');
  await expect(status).toHaveText(/^프로젝트에 저장됨 \(1개 저장 · 게시 \d+개\)$/);
  expect((await owner.client.from('markups').select('ann_id').eq('sheet_id', sheet)).data).toHaveLength(1);

  // A reload reopens the sheet with its calibration.
  await page.reload();
  await expect(page.getByTestId('drawing-canvas')).toHaveAttribute('data-rendered-page', '0', FIRST_LOAD);
  await expect(page.getByTestId('scale-badge')).toHaveText(badge);
  await expect(page).toHaveURL(new RegExp(`/sheets/${sheet}$`));

  // Back leaves the sheet for its project; the card shows the stored scale.
  await page.goBack();
  await expect(page).toHaveURL(new RegExp(`/projects/${project}$`));
  const card = page.getByRole('list', { name: '도면 세트' }).getByRole('listitem');
  await expect(card.locator('.vd-sheet-scale')).toHaveText(badge.replace('축척 ', ''));
  await page.goForward();
  await expect(page.getByTestId('drawing-canvas')).toHaveAttribute('data-rendered-page', '0', FIRST_LOAD);
});

test('a failed markup load is retried, and what was drawn meanwhile is saved once it succeeds', async ({ page, server }) => {
  test.setTimeout(120_000);
  const { owner, sheet } = await ownerWithSheet(page, server.url, `${Date.now()}b`);
  let failing = true;
  await page.route(/\/rest\/v1\/markups\?select=\*/, (route) =>
    failing && route.request().method() === 'GET'
      ? route.fulfill({ status: 503, json: { code: 'XX000', message: '잠시 응답할 수 없습니다' } })
      : route.fallback(),
  );
  await openSheet(page);
  const status = page.getByTestId('status-text');
  await expect(status).toHaveText(/^마크업 불러오기 실패: 잠시 응답할 수 없습니다 — \d+초 후 다시 시도합니다/, LIVE);
  await drawRect(page, -100, 0, 80, 50);
  await expect.poll(() => stored(page)).toHaveLength(1);
  const [drawn] = await stored(page);
  await page.waitForTimeout(1_500);
  expect((await owner.client.from('markups').select('ann_id').eq('sheet_id', sheet)).data).toEqual([]);

  failing = false;
  await expect
    .poll(async () => (await owner.client.from('markups').select('ann_id').eq('sheet_id', sheet)).data, { timeout: 30_000 })
    .toEqual([{ ann_id: drawn }]);
  expect(await stored(page)).toEqual([drawn]);
});

test('a viewer’s edits are refused where they start; "도면에서 보기" selects the markup', async ({ browser, server }) => {
  test.setTimeout(150_000);
  const tag = `${Date.now()}c`;
  const ownerPage = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  const { owner, project, sheet, name } = await ownerWithSheet(ownerPage, server.url, tag);
  const ann = 'ann_1767225600000_view001';
  const markup = {
    sheet_id: sheet,
    project_id: project,
    ann_id: ann,
    kind: 'rect',
    page_index: 0,
    layer: '기본',
    payload: {
      id: ann,
      type: 'rect',
      source: 'user',
      status: 'active',
      pageIndex: 0,
      geometry: {
        type: 'rect',
        points: [
          { x: 100, y: 100 },
          { x: 400, y: 100 },
          { x: 400, y: 300 },
          { x: 100, y: 300 },
        ],
      },
      style: {},
    },
  };
  expect((await owner.client.from('markups').insert(markup)).error).toBeNull();
  expect((await owner.client.rpc('publish_markups_by_ann', { p_sheet: sheet, p_ann_ids: [ann], p_publish: true })).error).toBeNull();

  // The owner opens it from the project's annotations tab: the sheet opens with the markup selected.
  await ownerPage.getByRole('tab', { name: '주석' }).click();
  await ownerPage.getByRole('button', { name: '도면에서 보기' }).click();
  await expect(ownerPage.getByTestId('drawing-canvas')).toHaveAttribute('data-rendered-page', '0', FIRST_LOAD);
  await expect.poll(() => ownerPage.evaluate(() => window.veridraftEditor!.selection())).toEqual([ann]);
  await expect(ownerPage).toHaveURL(new RegExp(`/sheets/${sheet}$`));

  const viewerPage = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  const viewerEmail = `viewer-${tag}@example.com`;
  await signUp(viewerPage, server.url, viewerEmail, '박뷰어');
  await addMember(owner.client, project, (await backendAs(server.url, viewerEmail)).id, 'viewer');
  await openProject(viewerPage, name);
  await openSheet(viewerPage);
  await expect.poll(() => stored(viewerPage)).toEqual([ann]);
  await expect(viewerPage.locator('.vd-readonly')).toHaveText('읽기 전용');

  const status = viewerPage.getByTestId('status-text');
  const refusal = '읽기 전용 권한입니다 — 편집 도구를 사용할 수 없습니다';
  await viewerPage.keyboard.press('Control+a');
  await expect.poll(() => viewerPage.evaluate(() => window.veridraftEditor!.selection())).toEqual([ann]);
  await expect(viewerPage.getByRole('complementary', { name: '선택된 마크업 속성' }).getByLabel('선 색')).toBeDisabled();
  await viewerPage.keyboard.press('Delete');
  await expect(status).toHaveText(refusal);
  await viewerPage.keyboard.press(']');
  await viewerPage.keyboard.press('Control+c');
  await viewerPage.keyboard.press('Control+v');
  await expect(status).toHaveText(refusal);
  await viewerPage.keyboard.press('r');
  await expect(status).toHaveText(refusal);
  expect(await stored(viewerPage)).toEqual([ann]);
  const row = (await owner.client.from('markups').select('payload, deleted_at').eq('ann_id', ann).single()).data!;
  expect(row.deleted_at).toBeNull();
  await viewerPage.close();
  await ownerPage.close();
});
