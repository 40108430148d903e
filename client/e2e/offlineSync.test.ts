// Offline work against a real server: a pinned sheet opens without a network, its markups drawn
// and deleted offline are kept on the device and flushed when the network returns, and an edit the
// owner made meanwhile survives. A sheet left dirty flushes when the app next starts online. A pin
// whose download fails leaves no file behind.
import type { BrowserContext, Page } from '@playwright/test';
import { backendAs, signUp } from './accounts';
import { drawRect } from './canvas';
import { expect, test } from './fixtures';
import { FIRST_LOAD, addMember, createProject, uploadSample } from './projectSetup';

const PROJECT = '오프라인 현장';

interface Markup {
  id: string;
}

const markups = (page: Page) => page.evaluate(() => window.veridraftEditor?.annotations() ?? []) as Promise<Markup[]>;

/** The file names in the offline store's private file directory. */
const blobFiles = (page: Page) =>
  page.evaluate(async () => {
    const root = await navigator.storage.getDirectory();
    const names: string[] = [];
    try {
      const dir = await root.getDirectoryHandle('veridraft-blobs');
      for await (const name of (dir as unknown as { keys(): AsyncIterable<string> }).keys()) names.push(name);
    } catch {
      // No directory yet.
    }
    return names;
  });

/** A value of the offline store's key-value area. */
const storedValue = (page: Page, key: string) =>
  page.evaluate(
    (key) =>
      new Promise<unknown>((resolve, reject) => {
        const open = indexedDB.open('veridraft-offline');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const request = open.result.transaction('kv').objectStore('kv').get(key);
          request.onsuccess = () => {
            resolve(request.result);
            open.result.close();
          };
        };
      }),
    key,
  );

async function openProject(page: Page) {
  const project = page.getByRole('button', { name: new RegExp(PROJECT) });
  const sheets = page.getByRole('list', { name: '도면 세트' });
  await expect(sheets.or(project).first()).toBeVisible(FIRST_LOAD);
  if (await project.isVisible()) await project.click();
  await expect(sheets.locator('.vd-sheet-open')).toBeEnabled(FIRST_LOAD);
}

async function openSheet(page: Page) {
  await page.getByRole('list', { name: '도면 세트' }).locator('.vd-sheet-open').click();
  await expect(page.getByTestId('drawing-canvas')).toHaveAttribute('data-rendered-page', '0', FIRST_LOAD);
}

async function saved(page: Page) {
  await expect(page.locator('.vd-save-badge')).toHaveAttribute('data-state', 'saved');
}

async function newContext(context: BrowserContext) {
  return context.newPage();
}

test('pinned sheet offline: open, draw and delete, flush on reconnect, owner edit kept, dirty sheet flushed at start', async ({ browser, server }) => {
  test.setTimeout(240_000);
  const stamp = Date.now();
  const ownerEmail = `owner${stamp}@example.com`;
  const fieldEmail = `field${stamp}@example.com`;
  const ownerContext = await browser.newContext();
  await signUp(await ownerContext.newPage(), server.url, ownerEmail, '김소유');
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  let page = await context.newPage();
  await signUp(page, server.url, fieldEmail, '이현장');
  const owner = await backendAs(server.url, ownerEmail);
  const field = await backendAs(server.url, fieldEmail);
  const projectId = await createProject(owner.client, PROJECT);
  await addMember(owner.client, projectId, field.id, 'editor');

  await page.reload();
  await page.getByRole('button', { name: new RegExp(PROJECT) }).click();
  await uploadSample(page);
  await openProject(page);
  await openSheet(page);
  await drawRect(page, -200);
  await saved(page);
  await drawRect(page, 0);
  await saved(page);
  const [first, second] = (await markups(page)).map((m) => m.id);
  await page.getByRole('button', { name: /도면 목록/ }).click();

  // A download that fails leaves an error pin and no file.
  const card = page.locator('.vd-sheet-card');
  const sheetId = (await card.getAttribute('data-sheet-id'))!;
  await page.route('**/storage/v1/object/**', (route) => route.fulfill({ status: 500, body: '{"message":"boom"}' }));
  await card.getByRole('button', { name: '오프라인 저장' }).click();
  await expect(card.getByText('저장 실패')).toBeVisible();
  expect(await blobFiles(page)).not.toContain(`b_${sheetId}`);
  await page.unroute('**/storage/v1/object/**');
  await card.getByRole('button', { name: '오프라인 저장 해제' }).click();
  await expect(card.getByRole('button', { name: '오프라인 저장' })).toHaveAttribute('aria-pressed', 'false');

  // Pin, then reload and go offline: the sheet opens from the pin.
  await card.getByRole('button', { name: '오프라인 저장' }).click();
  await expect(card.getByText('오프라인', { exact: true })).toBeVisible();
  expect(await blobFiles(page)).toContain(`b_${sheetId}`);
  await page.reload();
  await openProject(page);
  await context.setOffline(true);
  await expect(page.getByRole('status').filter({ hasText: '오프라인 — 핀한 도면만 열 수 있습니다.' })).toBeVisible();
  await page.screenshot({ path: test.info().outputPath('offline-ko.png') });
  await openSheet(page);
  await expect.poll(async () => (await markups(page)).map((m) => m.id).sort()).toEqual([first, second].sort());
  await drawRect(page, 200);
  await saved(page);
  await page.evaluate((id) => window.veridraftEditor!.applyBatch([{ op: 'delete', id }]), first!);
  // The deletion is kept on the device as a tombstone.
  await expect.poll(() => storedValue(page, `tomb:${sheetId}`)).toEqual([first]);
  const drawn = (await markups(page)).map((m) => m.id).find((id) => id !== first && id !== second)!;

  // Meanwhile the owner relabels the markup deleted offline.
  const row = await owner.client.from('markups').select('*').eq('sheet_id', sheetId).eq('ann_id', first!).single();
  const payload = { ...(row.data as { payload: Record<string, unknown> }).payload, label: '소유자 수정' };
  const edited = await owner.client.rpc('update_markup_content_by_ann', {
    p_sheet: sheetId,
    p_ann_id: first,
    p_payload: payload,
    p_kind: row.data.kind,
    p_page_index: row.data.page_index,
    p_layer: row.data.layer,
  });
  expect(edited.error).toBeNull();

  // Back online: the flush sends the new markup, keeps the owner's edit and says so.
  await context.setOffline(false);
  await expect(page.getByText(/^충돌 1건/)).toBeVisible({ timeout: 20_000 });
  const live = async () => {
    const rows = await owner.client.from('markups').select('ann_id, payload').eq('sheet_id', sheetId).is('deleted_at', null);
    return new Map((rows.data as { ann_id: string; payload: { label?: string } }[]).map((r) => [r.ann_id, r.payload.label ?? '']));
  };
  await expect.poll(async () => [...(await live()).keys()].sort()).toEqual([first, second, drawn].sort());
  expect((await live()).get(first!)).toBe('소유자 수정');

  // The offline storage view lists the pin with its size and the kept conflict with both versions;
  // applying the offline deletion removes the owner's version from the server.
  await page.getByRole('button', { name: /도면 목록/ }).click();
  await page.getByRole('button', { name: '오프라인 저장 · 1', exact: true }).click();
  const storage = page.getByRole('dialog', { name: '오프라인 저장' });
  await expect(storage.getByRole('list', { name: '핀한 도면' }).getByRole('listitem')).toContainText(/A-101[\s\S]*오프라인 현장 · [\d.]+ KB · 3 마크업/);
  await expect(storage.getByText(/핀 1개 · \d/)).toBeVisible();
  const conflict = storage.getByRole('region', { name: '충돌 1건' }).getByRole('article');
  await expect(conflict).toContainText('이 기기에서 삭제했지만, 다른 멤버가 먼저 수정해 서버에 남아 있습니다.');
  await expect(conflict.locator('.vd-conflict-version').first()).toContainText('서버');
  await expect(conflict.locator('.vd-conflict-version').last()).toContainText('삭제됨');
  await page.screenshot({ path: test.info().outputPath('offline-storage-ko.png') });
  await conflict.getByRole('button', { name: '삭제 적용' }).click();
  await expect(storage.getByRole('region', { name: /충돌/ })).toHaveCount(0);
  await expect.poll(async () => (await live()).has(first!)).toBe(false);
  expect(await storedValue(page, `conflict:${sheetId}`)).toBeUndefined();
  await storage.getByRole('button', { name: '닫기' }).last().click();
  await openSheet(page);
  // The reopened sheet has its markups before the network goes.
  await expect.poll(async () => (await markups(page)).map((m) => m.id).sort()).toEqual([second, drawn].sort());

  // Offline again, draw, and close the page before the network returns.
  await context.setOffline(true);
  await drawRect(page, 100, 120);
  await saved(page);
  const late = (await markups(page)).map((m) => m.id).find((id) => ![first, second, drawn].includes(id))!;
  await page.close();
  await context.setOffline(false);
  page = await newContext(context);
  await page.goto(server.url);
  await expect.poll(async () => (await live()).has(late), { timeout: 20_000 }).toBe(true);

  // The pin control and the offline banner in English.
  await openProject(page);
  await page.getByRole('button', { name: 'EN', exact: true }).click();
  await context.setOffline(true);
  await expect(page.getByRole('status').filter({ hasText: 'Offline — only pinned drawings can be opened.' })).toBeVisible();
  await expect(page.locator('.vd-sheet-card').getByRole('button', { name: 'Remove offline copy' })).toHaveAttribute('aria-pressed', 'true');
  await page.screenshot({ path: test.info().outputPath('offline-en.png') });
  await page.getByRole('button', { name: 'Offline · 1', exact: true }).click();
  const storageEn = page.getByRole('dialog', { name: 'Offline storage' });
  await expect(storageEn.getByText(/1 pinned · \d/)).toBeVisible();
  await page.screenshot({ path: test.info().outputPath('offline-storage-en.png') });
  await storageEn.getByRole('button', { name: 'Close' }).last().click();
  await page.getByRole('button', { name: 'KO', exact: true }).click();
  await context.setOffline(false);
  await context.close();
  await ownerContext.close();
});

test('a pin whose markups could not be cached opens offline read-only', async ({ browser, server }) => {
  test.setTimeout(120_000);
  const email = `pinro${Date.now()}@example.com`;
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  const page = await context.newPage();
  await signUp(page, server.url, email, '박현장');
  const me = await backendAs(server.url, email);
  await createProject(me.client, PROJECT);
  await page.reload();
  await page.getByRole('button', { name: new RegExp(PROJECT) }).click();
  await uploadSample(page);
  await openProject(page);
  const card = page.locator('.vd-sheet-card');
  await page.route('**/rest/v1/markups?**', (route) => route.fulfill({ status: 500, body: '{"message":"boom"}' }));
  await card.getByRole('button', { name: '오프라인 저장' }).click();
  await expect(card.getByRole('button', { name: '오프라인 저장 해제' })).toHaveAttribute('aria-pressed', 'true');
  await page.unroute('**/rest/v1/markups?**');

  await context.setOffline(true);
  await openSheet(page);
  await expect(page.locator('.vd-readonly')).toHaveText('오프라인 · 읽기 전용');
  await context.setOffline(false);
  await context.close();
});
