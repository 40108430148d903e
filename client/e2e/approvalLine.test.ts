// The editor's approval line (결재선) against a real server: the owner sets up a line of project
// members, each signs only on their own turn and the other sees it live; a view still showing a
// line that was reset is told so by the server; the final approval is stamped on the selected
// markup, which the canvas then shows as approved.
import type { Browser, Page } from '@playwright/test';
import { backendAs, signUp } from './accounts';
import { drawRect } from './canvas';
import { expect, test } from './fixtures';
import { FIRST_LOAD, addMember, createProject, uploadSample } from './projectSetup';

const PROJECT = '결재선 현장';

const markups = (page: Page) => page.evaluate(() => window.veridraftEditor?.annotations() ?? []) as Promise<Array<{ id: string; reviewStatus?: string }>>;

async function newUserPage(browser: Browser, url: string, email: string, name: string): Promise<Page> {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  const page = await context.newPage();
  await signUp(page, url, email, name);
  return page;
}

async function openSheet(page: Page, url: string) {
  await page.goto(url);
  const sheets = page.getByRole('list', { name: '도면 세트' });
  const project = page.getByRole('button', { name: new RegExp(PROJECT) });
  await expect(sheets.or(project).first()).toBeVisible();
  if (await project.isVisible()) await project.click();
  await sheets.locator('.vd-sheet-open').click();
  await expect(page.getByTestId('drawing-canvas')).toHaveAttribute('data-rendered-page', '0', FIRST_LOAD);
}

async function openPanel(page: Page) {
  await page.getByRole('button', { name: '결재선', exact: true }).click();
  const panel = page.getByRole('complementary', { name: '결재선 (전자결재)' });
  await expect(panel).toBeVisible();
  return panel;
}

test('two members sign an approval line in order, a stale view is refused, and the result stamps the markup', async ({ browser, server }) => {
  test.setTimeout(180_000);
  const stamp = Date.now();
  const ownerEmail = `apowner${stamp}@example.com`;
  const reviewerEmail = `apreviewer${stamp}@example.com`;
  const ownerPage = await newUserPage(browser, server.url, ownerEmail, '김소장');
  const reviewerPage = await newUserPage(browser, server.url, reviewerEmail, '박검토');
  const owner = await backendAs(server.url, ownerEmail);
  const reviewer = await backendAs(server.url, reviewerEmail);
  const project = await createProject(owner.client, PROJECT);
  await addMember(owner.client, project, reviewer.id, 'reviewer');

  // The reviewer's page can be kept from hearing of line changes, as if its feed lagged.
  let lineFeedHeld = false;
  await reviewerPage.context().routeWebSocket(/\/realtime\/v1\/websocket/, (ws) => {
    const upstream = ws.connectToServer();
    upstream.onMessage((message) => {
      if (lineFeedHeld && String(message).includes('approval_lines')) return;
      ws.send(message);
    });
    ws.onMessage((message) => upstream.send(message));
  });

  await ownerPage.reload();
  await ownerPage.getByRole('button', { name: new RegExp(PROJECT) }).click();
  await uploadSample(ownerPage);
  await expect(ownerPage.getByRole('list', { name: '도면 세트' }).locator('.vd-sheet-open')).toBeEnabled(FIRST_LOAD);
  await openSheet(ownerPage, server.url);
  // Clear of the panel, so the screenshot shows the stamped markup.
  await drawRect(ownerPage, 150, 200);
  await expect(ownerPage.locator('.vd-save-badge')).toHaveAttribute('data-state', 'saved');

  // Set up: 작성 (the owner), 검토 (the reviewer), 승인 (the owner).
  const ownerPanel = await openPanel(ownerPage);
  await expect(ownerPanel.getByText('이 도면에는 아직 결재선이 없습니다.')).toBeVisible();
  await ownerPanel.getByRole('button', { name: '결재선 지정' }).click();
  await expect(ownerPanel.getByLabel('1단계 결재자')).toHaveValue(owner.id);
  await ownerPanel.getByLabel('2단계 결재자').selectOption({ label: '박검토' });
  await ownerPanel.getByRole('button', { name: '결재선 만들기' }).click();
  await expect(ownerPanel.getByText('모든 단계에 결재자를 지정하세요.')).toBeVisible();
  await ownerPanel.getByLabel('3단계 결재자').selectOption({ label: '나' });
  await ownerPanel.getByRole('button', { name: '결재선 만들기' }).click();
  const ownerSteps = ownerPanel.getByRole('list', { name: '결재 단계' }).getByRole('listitem');
  await expect(ownerSteps).toHaveCount(3);
  await expect(ownerPanel.getByText('현재 결재 차례: 작성 · 나')).toBeVisible();

  // The reviewer sees the line and no signing while it is not their turn.
  await openSheet(reviewerPage, server.url);
  const reviewerPanel = await openPanel(reviewerPage);
  await expect(reviewerPanel.getByText('현재 결재 차례: 작성 · 김소장')).toBeVisible();
  await expect(reviewerPanel.getByRole('button', { name: '승인', exact: true })).toHaveCount(0);

  // The owner signs the first step; the reviewer's turn arrives live.
  await ownerPanel.getByRole('button', { name: '승인', exact: true }).click();
  await expect(ownerSteps.nth(0)).toHaveAttribute('data-status', 'approved');
  await expect(ownerSteps.nth(0).locator('time')).toHaveText(/^\d{4}-\d{2}-\d{2} \d{2}:\d{2}$/);
  await expect(ownerPanel.getByRole('button', { name: '승인', exact: true })).toHaveCount(0);
  await expect(reviewerPanel.getByText('현재 결재 차례: 검토 · 나')).toBeVisible();
  await expect(reviewerPanel.getByRole('button', { name: '승인', exact: true })).toBeVisible();

  // The owner resets the line while the reviewer's view has not heard of it: signing the old line
  // is refused with the server's message and the view shows the new line.
  lineFeedHeld = true;
  await ownerPanel.getByRole('button', { name: '초기화' }).click();
  await expect(ownerPanel.getByText('현재 결재 차례: 작성 · 나')).toBeVisible();
  await expect(ownerSteps.nth(0)).toHaveAttribute('data-status', 'pending');
  await reviewerPanel.getByRole('button', { name: '승인', exact: true }).click();
  await expect(reviewerPanel.getByRole('alert')).toHaveText('결재선이 초기화되었거나 새 결재선으로 바뀌었습니다. 최신 결재선을 확인하세요.');
  await expect(reviewerPanel.getByText('현재 결재 차례: 작성 · 김소장')).toBeVisible();
  lineFeedHeld = false;

  // In order again: the owner, the reviewer (with a comment), the owner's final approval.
  await ownerPanel.getByRole('button', { name: '승인', exact: true }).click();
  await expect(reviewerPanel.getByRole('button', { name: '승인', exact: true })).toBeVisible();
  await reviewerPanel.getByLabel('의견 (선택)').fill('이상 없음');
  await reviewerPanel.getByRole('button', { name: '승인', exact: true }).click();
  await expect(reviewerPanel.getByText('현재 결재 차례: 승인 · 김소장')).toBeVisible();
  await expect(ownerPanel.getByText('현재 결재 차례: 승인 · 나')).toBeVisible();
  await ownerPanel.getByRole('button', { name: '승인', exact: true }).click();
  await expect(ownerPanel.getByText('최종 승인 완료')).toBeVisible();
  await expect(reviewerPanel.getByText('최종 승인 완료')).toBeVisible();
  const line = (
    await owner.client.rpc('get_approval_line', { p_sheet: (await owner.client.from('sheets').select('id').eq('project_id', project).single()).data!.id })
  ).data as { steps: Array<{ status: string; signed_by: string; comment: string | null }> };
  expect(line.steps.map((s) => [s.status, s.signed_by, s.comment])).toEqual([
    ['approved', owner.id, null],
    ['approved', reviewer.id, '이상 없음'],
    ['approved', owner.id, null],
  ]);

  // The result goes onto the selected markup and the canvas shows it approved.
  await expect(ownerPanel.getByRole('button', { name: '선택 마크업 승인 처리 (0)' })).toBeVisible();
  await ownerPanel.getByRole('button', { name: '선택 마크업 승인 처리 (0)' }).click();
  await expect(ownerPanel.getByRole('alert')).toHaveText('먼저 도면에서 마크업을 선택하세요.');
  await ownerPage.getByTestId('drawing-canvas').focus();
  await ownerPage.keyboard.press('Control+a');
  await ownerPanel.getByRole('button', { name: '선택 마크업 승인 처리 (1)' }).click();
  await expect(ownerPage.getByTestId('status-text')).toHaveText('마크업 1개에 결재 결과를 적용했습니다.');
  await expect.poll(async () => (await markups(ownerPage)).map((m) => m.reviewStatus)).toEqual(['approved']);
  await expect
    .poll(async () => (await owner.client.from('markups').select('review_status').eq('project_id', project).single()).data?.review_status)
    .toBe('approved');
  await ownerPage.keyboard.press('Escape');
  await ownerPage.screenshot({ path: test.info().outputPath('approval-owner.png') });
  await reviewerPage.screenshot({ path: test.info().outputPath('approval-reviewer.png') });
});
