// Markups of a project sheet against a real server: drawn markups are saved and come back after a
// reload, the owner publishes one, a reviewer approves it, and closing the tab before the autosave
// delay still keeps the last change.
import type { Browser, Page } from '@playwright/test';
import { backendAs, signUp } from './accounts';
import { drawRect } from './canvas';
import { expect, test } from './fixtures';
import { FIRST_LOAD, addMember, createProject, uploadSample } from './projectSetup';

interface Markup {
  id: string;
  visibility?: string;
  reviewStatus?: string;
}

const PROJECT = '마크업 동기화 현장';

const markups = (page: Page) => page.evaluate(() => window.veridraftEditor?.annotations() ?? []) as Promise<Markup[]>;

async function openSheet(page: Page, url: string) {
  await page.goto(url);
  // The shell may come back on the project it showed last.
  const sheets = page.getByRole('list', { name: '도면 세트' });
  const project = page.getByRole('button', { name: new RegExp(PROJECT) });
  await expect(sheets.or(project).first()).toBeVisible();
  if (await project.isVisible()) await project.click();
  await sheets.locator('.vd-sheet-open').click();
  await expect(page.getByTestId('drawing-canvas')).toHaveAttribute('data-rendered-page', '0', FIRST_LOAD);
}

async function newUserPage(browser: Browser, url: string, email: string, name: string): Promise<Page> {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  const page = await context.newPage();
  await signUp(page, url, email, name);
  return page;
}

test('saves, reloads, publishes, is approved by a reviewer, and flushes on closing the tab', async ({ browser, server }) => {
  test.setTimeout(180_000);
  const stamp = Date.now();
  const ownerEmail = `owner${stamp}@example.com`;
  const reviewerEmail = `reviewer${stamp}@example.com`;
  const ownerPage = await newUserPage(browser, server.url, ownerEmail, '김소유');
  const reviewerPage = await newUserPage(browser, server.url, reviewerEmail, '박검토');
  const owner = await backendAs(server.url, ownerEmail);
  const reviewer = await backendAs(server.url, reviewerEmail);
  const project = await createProject(owner.client, PROJECT);
  await addMember(owner.client, project, reviewer.id, 'reviewer');

  // Upload the drawing and draw on it.
  await ownerPage.reload();
  await ownerPage.getByRole('button', { name: new RegExp(PROJECT) }).click();
  await uploadSample(ownerPage);
  await expect(ownerPage.getByRole('list', { name: '도면 세트' }).locator('.vd-sheet-open')).toBeEnabled(FIRST_LOAD);
  await openSheet(ownerPage, server.url);
  const badge = ownerPage.locator('.vd-save-badge');
  await drawRect(ownerPage, -200);
  await expect(badge).toHaveAttribute('data-state', 'saving');
  await expect(badge).toHaveAttribute('data-state', 'saved');
  await expect(badge).toHaveText(/저장됨/);
  const [drawn] = await markups(ownerPage);

  await ownerPage.reload();
  await openSheet(ownerPage, server.url);
  await expect.poll(async () => (await markups(ownerPage)).map((m) => m.id)).toEqual([drawn!.id]);

  // Publish it from the markup list.
  await ownerPage.getByRole('button', { name: '마크업 목록', exact: true }).click();
  const ownerTable = ownerPage.getByRole('region', { name: '마크업 목록' });
  // Docked right, clear of the sheet bar at the bottom.
  await ownerTable.getByRole('button', { name: '오른쪽' }).click();
  // The sheet's live session shares what autosave saves, so the new markup is published already;
  // retracting it keeps it private, and publishing it again shares it.
  const publishPill = ownerTable.getByRole('button', { name: '게시', exact: true });
  await expect(publishPill).toHaveAttribute('aria-pressed', 'true');
  await publishPill.click();
  await expect(ownerPage.getByTestId('status-text')).toHaveText('게시 회수됨 (1개)');
  await ownerTable.getByRole('button', { name: '게시', exact: true }).click();
  await expect(ownerPage.getByTestId('status-text')).toHaveText('게시됨 (1개)');

  // The reviewer approves the published markup.
  await openSheet(reviewerPage, server.url);
  await expect.poll(async () => (await markups(reviewerPage)).map((m) => m.visibility)).toEqual(['published']);
  await reviewerPage.getByRole('button', { name: '마크업 목록', exact: true }).click();
  await reviewerPage.getByRole('region', { name: '마크업 목록' }).getByRole('button', { name: '오른쪽' }).click();
  // Another member's markup offers the reviewer no delete; its author has one.
  await expect(reviewerPage.getByRole('region', { name: '마크업 목록' }).getByRole('button', { name: '삭제', exact: true })).toHaveCount(0);
  await expect(ownerTable.getByRole('button', { name: '삭제', exact: true })).toHaveAttribute('title', '이 마크업 삭제');
  await reviewerPage.getByRole('region', { name: '마크업 목록' }).locator('tbody').getByLabel('검토 상태').selectOption('approved');
  await expect
    .poll(async () => (await owner.client.from('markups').select('review_status').eq('ann_id', drawn!.id).single()).data?.review_status)
    .toBe('approved');

  // A change followed at once by closing the tab is still saved.
  await drawRect(ownerPage, -80);
  await expect(badge).toHaveAttribute('data-state', 'saving');
  await ownerPage.close({ runBeforeUnload: true });
  const reopened = await ownerPage.context().newPage();
  await expect
    .poll(async () => (await owner.client.from('markups').select('ann_id').eq('project_id', project).is('deleted_at', null)).data?.length, { timeout: 10_000 })
    .toBe(2);
  await openSheet(reopened, server.url);
  await expect.poll(async () => (await markups(reopened)).length).toBe(2);

  // Both are listed in the project's annotations tab, the published one marked.
  await reopened.getByRole('button', { name: '← 도면 목록' }).click();
  await reopened.getByRole('tab', { name: '주석' }).click();
  await expect(reopened.getByText('2개 주석')).toBeVisible();
  await expect(reopened.getByRole('tabpanel').getByText('게시', { exact: true })).toHaveCount(1);
});
