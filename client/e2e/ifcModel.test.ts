// An IFC model (assets/samples/site-model.ifc, made by make_ifc_model.mjs) as a project sheet in
// the 3D viewer against a real server: pins placed on the model are stored as markup rows and come
// back after a reload; a failed load of the pins blocks placing until they load, so a placement
// never replaces pins it did not see; offline the viewer only looks.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import type { SupabaseClient } from '@supabase/supabase-js';
import type { Page } from '@playwright/test';
import { backendAs, signUp } from './accounts';
import { expect, test } from './fixtures';
import { createProject } from './projectSetup';

const MODEL = readFileSync(fileURLToPath(new URL('../../assets/samples/site-model.ifc', import.meta.url)));
// The first model of a page compiles the IFC library's WebAssembly on a shared 2-core machine.
const MODEL_LOAD = { timeout: 45_000 };
const IFC_GUID = /^[0-3][0-9A-Za-z_$]{21}$/;

interface PinRow {
  ann_id: string;
  kind: string;
  deleted_at: string | null;
  payload: {
    anchorSpace: string;
    anchor3d: { ifcGuid: string | null; modelId: string; world: { x: number }; viewpoint: { direction: { x: number; y: number; z: number } } };
  };
}

/** A signed-up owner with a project holding the sample model, its sheet opened in the viewer. */
async function ownerWithModel(page: Page, url: string, tag: string) {
  const email = `ifc-${tag}@example.com`;
  await signUp(page, url, email, '김소장');
  const { client } = await backendAs(url, email);
  const name = `모델 현장 ${tag}`;
  const project = await createProject(client, name);
  await page.reload();
  await page.getByRole('button', { name: new RegExp(name) }).click();
  await page.getByRole('button', { name: '도면 업로드' }).click();
  const dialog = page.getByRole('dialog', { name: '도면 업로드' });
  await dialog.getByLabel('파일 선택').setInputFiles({ name: 'site-model.ifc', mimeType: 'application/octet-stream', buffer: MODEL });
  await dialog.getByRole('button', { name: '도면 업로드' }).click();
  await expect(dialog).toBeHidden(MODEL_LOAD);
  // The upload goes on after the dialog closes; the sheet is there once it can be opened.
  await expect(page.getByRole('list', { name: '도면 세트' }).locator('.vd-sheet-open')).toBeEnabled(MODEL_LOAD);
  const sheet = (await client.from('sheets').select('id').eq('project_id', project).single()).data as { id: string };
  return { client, sheet: sheet.id };
}

async function openModel(page: Page) {
  await page.getByRole('list', { name: '도면 세트' }).locator('.vd-sheet-open').click();
  await expect(page.locator('.vd-ifc-viewer')).toHaveAttribute('data-state', 'ready', MODEL_LOAD);
}

/** Clicks the model stage, offset from its centre, where the sample's walls lie. */
async function placePin(page: Page, dx: number, dy: number) {
  const box = (await page.getByTestId('model-view').boundingBox())!;
  await page.mouse.click(box.x + box.width / 2 + dx, box.y + box.height / 2 + dy);
}

async function livePins(client: SupabaseClient, sheet: string): Promise<PinRow[]> {
  const { data, error } = await client.from('markups').select('ann_id, kind, deleted_at, payload').eq('sheet_id', sheet);
  expect(error).toBeNull();
  return (data as PinRow[]).filter((row) => row.deleted_at === null);
}

test('two pins placed on the model are stored and come back after a reload, in Korean and English', async ({ page, server }, info) => {
  test.setTimeout(150_000);
  await page.setViewportSize({ width: 1280, height: 860 });
  const { client, sheet } = await ownerWithModel(page, server.url, `${Date.now()}a`);
  await openModel(page);
  await expect(page.getByTestId('ifc-mode')).toHaveText('IFC · 3D');
  await expect(page.locator('.vd-ifc-viewer')).toHaveAttribute('data-pins', 'loaded');

  await page.getByRole('button', { name: '핀 추가' }).click();
  await expect(page.getByRole('button', { name: '핀 배치 중… (표면 클릭)' })).toHaveAttribute('aria-pressed', 'true');
  await placePin(page, 0, 0);
  await expect(page.locator('[data-testid="pin-marker"][data-saved="true"]')).toHaveCount(1);
  await placePin(page, 60, 30);
  await expect(page.locator('[data-testid="pin-marker"][data-saved="true"]')).toHaveCount(2);
  // Placement stays on until it is switched off.
  await page.getByRole('button', { name: '핀 배치 중… (표면 클릭)' }).click();
  await expect(page.getByRole('button', { name: '핀 추가 (2)' })).toBeVisible();
  await page.screenshot({ path: info.outputPath('ifc-pins-ko.png') });

  const rows = await livePins(client, sheet);
  expect(rows).toHaveLength(2);
  for (const row of rows) {
    expect(row.kind).toBe('pin3d');
    expect(row.payload.anchorSpace).toBe('3d');
    expect(row.payload.anchor3d.modelId).toBe(`sheet-${sheet}`);
    expect(row.payload.anchor3d.ifcGuid).toMatch(IFC_GUID);
    const d = row.payload.anchor3d.viewpoint.direction;
    expect(Math.hypot(d.x, d.y, d.z)).toBeCloseTo(1, 6);
  }

  await page.reload();
  await expect(page.locator('.vd-ifc-viewer')).toHaveAttribute('data-state', 'ready', MODEL_LOAD);
  await expect(page.getByTestId('pin-marker')).toHaveCount(2);
  await expect(page.getByRole('button', { name: '핀 추가 (2)' })).toBeVisible();

  // A marker flies the camera to where its pin was placed from.
  const frames = Number(await page.getByTestId('model-view').getAttribute('data-frames'));
  await page.getByTestId('pin-marker').first().click();
  await expect.poll(async () => Number(await page.getByTestId('model-view').getAttribute('data-frames'))).toBeGreaterThan(frames + 5);

  await page.getByRole('group', { name: 'KO/EN' }).getByRole('button', { name: 'EN' }).click();
  await expect(page.getByRole('button', { name: 'Add pin (2)' })).toBeVisible();
  await expect(page.getByTestId('ifc-mode')).toHaveText('IFC · 3D');
  await page.screenshot({ path: info.outputPath('ifc-pins-en.png') });
});

test('a failed load of the pins blocks placing, and a placement after the retry keeps the earlier pin', async ({ page, server }) => {
  test.setTimeout(150_000);
  await page.setViewportSize({ width: 1280, height: 860 });
  const { client, sheet } = await ownerWithModel(page, server.url, `${Date.now()}b`);
  await openModel(page);
  await page.getByRole('button', { name: '핀 추가' }).click();
  await placePin(page, 0, 0);
  await expect(page.locator('[data-testid="pin-marker"][data-saved="true"]')).toHaveCount(1);
  const [earlier] = await livePins(client, sheet);

  // Reading the sheet's markups fails; every write to them is recorded.
  const writes: string[] = [];
  page.on('request', (request) => {
    if (request.method() !== 'GET' && /\/rest\/v1\/(markups|rpc\/(revive_markups|soft_delete_markups))/.test(request.url())) writes.push(request.url());
  });
  await page.route(/\/rest\/v1\/markups\?/, (route) =>
    route.request().method() === 'GET'
      ? route.fulfill({ status: 500, contentType: 'application/json', body: JSON.stringify({ code: 'XX000', message: '일시적인 오류' }) })
      : route.continue(),
  );
  await page.reload();
  await expect(page.locator('.vd-ifc-viewer')).toHaveAttribute('data-state', 'ready', MODEL_LOAD);
  await expect(page.locator('.vd-ifc-alert')).toContainText('핀을 불러오지 못했습니다: 일시적인 오류');
  await expect(page.getByRole('button', { name: '핀 추가' })).toBeDisabled();
  // The header still offers placing once the pins are back: the view is not read-only.
  await expect(page.getByTestId('ifc-mode')).toHaveText('IFC · 3D');
  await placePin(page, 40, 20);
  expect(writes).toEqual([]);

  await page.unroute(/\/rest\/v1\/markups\?/);
  await page.getByRole('button', { name: '다시 불러오기' }).click();
  await expect(page.getByTestId('pin-marker')).toHaveCount(1);
  await page.getByRole('button', { name: '핀 추가 (1)' }).click();
  await placePin(page, 60, 30);
  await expect(page.locator('[data-testid="pin-marker"][data-saved="true"]')).toHaveCount(2);
  const rows = await livePins(client, sheet);
  expect(rows.map((r) => r.ann_id)).toContain(earlier!.ann_id);
  expect(rows).toHaveLength(2);
});

test('a pin the server does not store is taken back with its error, and offline the model is read-only', async ({ page, server }) => {
  test.setTimeout(150_000);
  await page.setViewportSize({ width: 1280, height: 860 });
  const { client, sheet } = await ownerWithModel(page, server.url, `${Date.now()}c`);
  await openModel(page);
  await page.route(/\/rest\/v1\/(markups\?|rpc\/revive_markups)/, (route) =>
    route.request().method() === 'GET'
      ? route.continue()
      : route.fulfill({ status: 503, contentType: 'application/json', body: JSON.stringify({ code: 'XX000', message: '서버 점검 중' }) }),
  );
  await page.getByRole('button', { name: '핀 추가' }).click();
  await placePin(page, 0, 0);
  await expect(page.locator('.vd-ifc-alert')).toContainText('핀을 저장하지 못했습니다: 서버 점검 중');
  await expect(page.getByTestId('pin-marker')).toHaveCount(0);
  expect(await livePins(client, sheet)).toEqual([]);

  await page.context().setOffline(true);
  await expect(page.getByTestId('ifc-mode')).toHaveText('IFC · 3D (읽기 전용)');
  await expect(page.getByRole('button', { name: /핀 (추가|배치)/ })).toHaveCount(0);
  await page.context().setOffline(false);
});
