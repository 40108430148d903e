// Two members on one sheet, each in their own browser: presence, cursors and live markups, on one
// server with SQLite and on two server instances sharing PostgreSQL.
import { randomBytes } from 'node:crypto';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Browser, Page } from '@playwright/test';
import { freePort, startPostgres } from '../test/harness/postgres';
import { startServer, type RunningServer } from '../test/harness/server';
import { backendAs, signUp } from './accounts';
import { expect, test } from './fixtures';
import { FIRST_LOAD, addMember, createProject, uploadSample } from './projectSetup';

const LIVE = { timeout: 10_000 };

interface Shown {
  id: string;
  author?: string | null;
  visibility?: string | null;
}

const shown = (page: Page): Promise<Shown[]> =>
  page.evaluate(() => (window.veridraftEditor?.shown?.() ?? []).map((m) => ({ id: m.id, author: m.author, visibility: m.visibility })));
const stored = (page: Page) => page.evaluate(() => window.veridraftEditor!.annotations().map((a) => a.id));

/** The owner's project with the second user as reviewer. */
async function projectFor(ownerUrl: string, ownerEmail: string, reviewerUrl: string, reviewerEmail: string, name: string) {
  const owner = await backendAs(ownerUrl, ownerEmail);
  const reviewer = await backendAs(reviewerUrl, reviewerEmail);
  await addMember(owner.client, await createProject(owner.client, name), reviewer.id, 'reviewer');
  return { ownerId: owner.id, reviewerId: reviewer.id, ownerClient: owner.client };
}

async function openProject(page: Page, project: string) {
  await page.reload();
  await page.getByRole('button', { name: new RegExp(project) }).click();
}

async function openSheet(page: Page) {
  await page.getByRole('list', { name: '도면 세트' }).locator('.vd-sheet-open').click();
  await expect(page.getByTestId('status-text')).toHaveText('A-101.pdf · 3쪽', FIRST_LOAD);
  await expect(page.getByTestId('drawing-canvas')).toHaveAttribute('data-rendered-page', '0', FIRST_LOAD);
}

async function canvasPoint(page: Page, dx: number, dy: number) {
  const box = (await page.getByTestId('drawing-canvas').boundingBox())!;
  return { x: box.x + box.width / 2 + dx, y: box.y + box.height / 2 + dy };
}

/** The owner in browser A and a reviewer in browser B, both on the project's one sheet. */
async function twoOnOneSheet(browser: Browser, urlA: string, urlB: string) {
  const tag = randomBytes(4).toString('hex');
  const project = `협업 현장 ${tag}`;
  const contexts = [await browser.newContext(), await browser.newContext()];
  const [a, b] = [await contexts[0]!.newPage(), await contexts[1]!.newPage()];
  for (const page of [a, b]) await page.setViewportSize({ width: 1280, height: 800 });
  const emailA = `owner-${tag}@example.com`;
  const emailB = `reviewer-${tag}@example.com`;
  await signUp(a, urlA, emailA, '김소장');
  await signUp(b, urlB, emailB, '이기사');
  const { ownerId, reviewerId, ownerClient } = await projectFor(urlA, emailA, urlB, emailB, project);
  await openProject(a, project);
  await uploadSample(a);
  await expect(a.getByRole('list', { name: '도면 세트' }).getByRole('listitem')).toHaveCount(1, LIVE);
  await openSheet(a);
  await openProject(b, project);
  await openSheet(b);
  return { a, b, ownerId, reviewerId, ownerClient, close: () => Promise.all(contexts.map((c) => c.close())) };
}

async function seeEachOther(a: Page, b: Page) {
  for (const [page, other] of [
    [a, '이기사'],
    [b, '김소장'],
  ] as const) {
    await expect(page.getByTestId('collab-status')).toHaveText('협업 중 · 2명 접속', LIVE);
    await expect(page.locator('.vd-pile .vd-avatar')).toHaveCount(2);
    await expect(page.locator(`.vd-pile .vd-avatar[title^="${other} · "]`)).toBeVisible();
  }
}

/** Draws a rectangle with the tool; the new markup's id. */
async function drawRect(page: Page, dx: number, dy: number): Promise<string> {
  const before = new Set(await stored(page));
  await page.keyboard.press('r');
  const from = await canvasPoint(page, dx, dy);
  const to = await canvasPoint(page, dx + 100, dy + 70);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 5 });
  await page.mouse.up();
  await expect.poll(async () => (await stored(page)).filter((id) => !before.has(id)).length).toBe(1);
  return (await stored(page)).find((id) => !before.has(id))!;
}

async function seesMarkupOf(page: Page, id: string, author: string) {
  await expect.poll(async () => (await shown(page)).find((m) => m.id === id), LIVE).toMatchObject({ author, visibility: 'published' });
}

async function scenario(browser: Browser, urlA: string, urlB: string) {
  const { a, b, ownerId, reviewerId, ownerClient, close } = await twoOnOneSheet(browser, urlA, urlB);
  try {
    await seeEachOther(a, b);

    // A's pointer appears on B's canvas with A's name.
    const from = await canvasPoint(a, -200, -100);
    await a.mouse.move(from.x, from.y);
    await a.mouse.move(from.x + 30, from.y + 20, { steps: 5 });
    await expect(b.locator('.vd-remote-cursor', { hasText: '김소장' })).toBeVisible(LIVE);

    // A draws a rectangle: B shows it as A's published markup, without taking it into its store.
    const drawn = await drawRect(a, -200, -100);
    await seesMarkupOf(b, drawn, ownerId);
    expect(await stored(b)).not.toContain(drawn);

    // A deletes it: it goes from B's view.
    await a.evaluate((id) => window.veridraftEditor!.applyBatch([{ op: 'delete', id }]), drawn);
    await expect.poll(async () => (await shown(b)).some((m) => m.id === drawn), LIVE).toBe(false);

    // B, a reviewer, may mark up: B's rectangle reaches A live, and the server keeps it.
    await expect(b.getByTestId('collab-status')).not.toContainText('읽기 전용');
    const reviewed = await drawRect(b, 150, -100);
    await seesMarkupOf(a, reviewed, reviewerId);
    const saved = async () => (await ownerClient.from('markups').select('author, visibility').eq('ann_id', reviewed)).data;
    await expect.poll(saved, LIVE).toEqual([{ author: reviewerId, visibility: 'published' }]);

    // B leaves: A sees one participant again.
    await b.getByRole('button', { name: '← 도면 목록' }).click();
    await expect(a.getByTestId('collab-status')).toHaveText('협업 중 · 1명 접속', LIVE);

    // B's sheet list follows the markup count of the sheet (B's own markup so far) as A's autosave writes it.
    const card = b.getByRole('list', { name: '도면 세트' }).getByRole('listitem');
    await expect(card.getByText('마크업 1', { exact: true })).toBeVisible(LIVE);
    await drawRect(a, 0, 50);
    await expect(card.getByText('마크업 2', { exact: true })).toBeVisible(LIVE);
  } finally {
    await close();
  }
}

test.describe.configure({ mode: 'serial' });

test('the owner works on a peer’s live markups through the take-off table, and a peer’s deletion stays deleted', async ({ browser, server }) => {
  test.setTimeout(150_000);
  const { a, b, reviewerId, ownerClient, close } = await twoOnOneSheet(browser, server.url, server.url);
  try {
    await seeEachOther(a, b);
    const row = async (ann: string) => (await ownerClient.from('markups').select('payload, deleted_at').eq('ann_id', ann).maybeSingle()).data;

    // B's new markup arrives live: A's take-off table lists it, and A's colour change is saved on B's row.
    const live = await drawRect(b, -200, -100);
    await seesMarkupOf(a, live, reviewerId);
    await a.getByRole('button', { name: '마크업 목록', exact: true }).click();
    const table = a.getByRole('region', { name: '마크업 목록' });
    await table.getByRole('button', { name: '오른쪽' }).click();
    await expect(a.getByTestId('takeoff-count')).toHaveText('1 / 1개 표시');
    await expect(b.locator('.vd-save-badge')).toHaveAttribute('data-state', 'saved', LIVE);
    await table.locator('tbody').getByLabel('색').selectOption('#DC2626');
    await expect.poll(async () => (await row(live))?.payload?.style?.strokeColor, LIVE).toBe('#DC2626');

    // The owner deletes it from the table: it is deleted for everyone, not refused.
    await table.getByRole('button', { name: '삭제', exact: true }).click();
    await expect(a.getByTestId('status-text')).toHaveText('삭제됨 (1개)');
    await expect.poll(async () => (await row(live))?.deleted_at, LIVE).not.toBeNull();
    expect((await shown(a)).some((m) => m.id === live)).toBe(false);

    // A markup of B that A loaded with the sheet: when B deletes it, A does not get it back.
    const kept = await drawRect(b, 0, 50);
    await expect(b.locator('.vd-save-badge')).toHaveAttribute('data-state', 'saved', LIVE);
    await a.getByRole('button', { name: '← 도면 목록' }).click();
    await openSheet(a);
    await expect.poll(async () => (await stored(a)).includes(kept), LIVE).toBe(true);
    await seeEachOther(a, b);
    await b.evaluate((id) => window.veridraftEditor!.applyBatch([{ op: 'delete', id }]), kept);
    await expect.poll(async () => (await shown(a)).some((m) => m.id === kept), LIVE).toBe(false);
    await a.waitForTimeout(1_000);
    expect((await shown(a)).some((m) => m.id === kept)).toBe(false);
  } finally {
    await close();
  }
});

test('two members on one sheet see each other, their cursors and live markups', async ({ browser, server }) => {
  test.setTimeout(120_000);
  await scenario(browser, server.url, server.url);
});

test('the same across two server instances on PostgreSQL', async ({ browser }) => {
  test.setTimeout(180_000);
  const postgres = await startPostgres('veridraft_collab');
  // Instances of one deployment share their keys.
  const env = {
    VERIDRAFT_JWT_SECRET: randomBytes(32).toString('base64url'),
    VERIDRAFT_PUBLISHABLE_KEY: `sb_publishable_${randomBytes(16).toString('hex')}`,
    VERIDRAFT_SECRET_KEY: `sb_secret_${randomBytes(16).toString('hex')}`,
  };
  // One deployment shares its file store too.
  const dataDir = mkdtempSync(join(tmpdir(), 'vd-collab-'));
  const servers: RunningServer[] = [];
  try {
    for (let i = 0; i < 2; i += 1) servers.push(await startServer({ args: ['--database', postgres.url], env, dataDir }));
    await expect.poll(() => /listening for other instances/.test(servers[1]!.output()), { timeout: 15_000 }).toBe(true);
    await scenario(browser, servers[0]!.url, servers[1]!.url);
  } finally {
    await Promise.all(servers.map((s) => s.stop()));
    postgres.stop();
    rmSync(dataDir, { recursive: true, force: true });
  }
});

test('a server restart during a session: both reconnect and refetch, nothing is lost', async ({ browser }) => {
  test.setTimeout(180_000);
  const dataDir = mkdtempSync(join(tmpdir(), 'vd-collab-'));
  const listen = `127.0.0.1:${await freePort()}`;
  let server = await startServer({ dataDir, listen });
  try {
    const { a, b, ownerId, close } = await twoOnOneSheet(browser, server.url, server.url);
    try {
      await seeEachOther(a, b);
      const before = await drawRect(a, -200, -100);
      await seesMarkupOf(b, before, ownerId);
      await expect(a.locator('.vd-save-badge')).toHaveAttribute('data-state', 'saved', LIVE);

      await server.stop();
      server = await startServer({ dataDir, listen });

      // The realtime client reconnects by itself; presence comes back and the markup stays.
      await seeEachOther(a, b);
      await seesMarkupOf(b, before, ownerId);
      const after = await drawRect(a, 0, 50);
      await seesMarkupOf(b, after, ownerId);
      await expect(a.locator('.vd-save-badge')).toHaveAttribute('data-state', 'saved', LIVE);

      // Both are on the server: a fresh load of B's sheet shows them from the rows.
      await b.getByRole('button', { name: '← 도면 목록' }).click();
      await openSheet(b);
      await expect.poll(async () => (await shown(b)).map((m) => m.id).sort(), LIVE).toEqual([before, after].sort());
    } finally {
      await close();
    }
  } finally {
    await server.stop();
    rmSync(dataDir, { recursive: true, force: true });
  }
});
