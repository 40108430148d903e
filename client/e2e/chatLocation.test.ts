// Project chat beside an open drawing: one member attaches a spot of the sheet (a click on its
// second page) to a message from the editor's chat panel; the other sees it live in the project's
// chat and opens the sheet there. The author edits one message and deletes another, and the other
// member sees both live; only the author is offered either.
import type { Browser, Page } from '@playwright/test';
import { backendAs, signUp } from './accounts';
import { expect, test } from './fixtures';
import { FIRST_LOAD, addMember, createProject, uploadSample } from './projectSetup';

const PROJECT = '위치 공유 현장';

async function newUserPage(browser: Browser, url: string, email: string, name: string): Promise<Page> {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  const page = await context.newPage();
  await signUp(page, url, email, name);
  return page;
}

test('a drawing location attached in the editor opens from the other member’s chat; messages are edited and deleted live', async ({ browser, server }) => {
  test.setTimeout(180_000);
  const stamp = Date.now();
  const ownerEmail = `locowner${stamp}@example.com`;
  const editorEmail = `loceditor${stamp}@example.com`;
  const ownerPage = await newUserPage(browser, server.url, ownerEmail, '김소장');
  const editorPage = await newUserPage(browser, server.url, editorEmail, '이공무');
  const owner = await backendAs(server.url, ownerEmail);
  const editor = await backendAs(server.url, editorEmail);
  const project = await createProject(owner.client, PROJECT);
  await addMember(owner.client, project, editor.id, 'editor');

  await ownerPage.reload();
  await ownerPage.getByRole('button', { name: new RegExp(PROJECT) }).click();
  await uploadSample(ownerPage);
  await expect(ownerPage.getByRole('list', { name: '도면 세트' }).locator('.vd-sheet-open')).toBeEnabled(FIRST_LOAD);
  // Without an open drawing the chat says where a location comes from.
  await ownerPage.getByRole('tab', { name: '채팅' }).click();
  await expect(ownerPage.getByRole('heading', { name: '일반' })).toBeVisible();
  await ownerPage.getByRole('button', { name: '도면 위치 첨부' }).click();
  await expect(ownerPage.getByText('도면을 연 상태에서만 위치를 첨부할 수 있습니다')).toBeVisible();

  // The editor opens the sheet's second page and the chat beside it.
  await editorPage.reload();
  await editorPage.getByRole('button', { name: new RegExp(PROJECT) }).click();
  await editorPage.getByRole('list', { name: '도면 세트' }).locator('.vd-sheet-open').click();
  const canvas = editorPage.getByTestId('drawing-canvas');
  await expect(canvas).toHaveAttribute('data-rendered-page', '0', FIRST_LOAD);
  await editorPage.getByRole('button', { name: '다음 페이지' }).click();
  await expect(canvas).toHaveAttribute('data-rendered-page', '1', FIRST_LOAD);
  await editorPage.getByRole('button', { name: '프로젝트 채팅', exact: true }).click();
  const panel = editorPage.getByRole('complementary', { name: '프로젝트 채팅' });
  await expect(panel.getByRole('heading', { name: '일반' })).toBeVisible();

  // Escape cancels a capture; the next one takes the click on the page.
  await panel.getByRole('button', { name: '도면 위치 첨부' }).click();
  await expect(panel.getByText('도면에서 공유할 위치를 클릭하세요 · Esc 로 취소')).toBeVisible();
  await editorPage.keyboard.press('Escape');
  await expect(panel.getByText('도면에서 공유할 위치를 클릭하세요 · Esc 로 취소')).toBeHidden();
  await panel.getByRole('button', { name: '도면 위치 첨부' }).click();
  const box = (await canvas.boundingBox())!;
  await editorPage.mouse.click(box.x + box.width * 0.93, box.y + box.height * 0.6);
  await expect(panel.getByText('첨부할 위치 · 2페이지')).toBeVisible();
  const composer = panel.getByRole('textbox', { name: '메시지 보내기 (@로 멘션)' });
  await composer.fill('여기 균열 확인 바랍니다');
  await composer.press('Enter');
  const editorLog = panel.getByRole('log', { name: '메시지' });
  await expect(editorLog.getByText('도면 위치 · 2페이지')).toBeVisible();
  await expect(panel.getByText('첨부할 위치 · 2페이지')).toBeHidden();
  const stored = await owner.client.from('message_drawing_refs').select('page_index, pin_x, pin_y, label').eq('project_id', project).single();
  expect(stored.data).toMatchObject({ page_index: 1, label: 'A-101' });
  expect(stored.data!.pin_x).toBeGreaterThan(0);
  expect(stored.data!.pin_y).toBeGreaterThan(0);
  await editorPage.screenshot({ path: test.info().outputPath('editor-chat-ko.png') });

  // The owner sees it live in the project's chat and opens the drawing at the spot.
  const ownerLog = ownerPage.getByRole('log', { name: '메시지' });
  const message = ownerLog.getByRole('article').filter({ hasText: '여기 균열 확인 바랍니다' });
  await expect(message.getByText('도면 위치 · 2페이지')).toBeVisible();
  await expect(message.getByRole('button', { name: '수정' })).toHaveCount(0);
  await expect(message.getByRole('button', { name: '삭제' })).toHaveCount(0);

  // The author edits it; the owner sees the new text marked edited.
  // The first (and only) message: its text changes while it is edited.
  const own = editorLog.getByRole('article').first();
  await own.hover();
  await own.getByRole('button', { name: '수정' }).click();
  const field = own.getByRole('textbox', { name: '메시지 수정' });
  await expect(field).toHaveValue('여기 균열 확인 바랍니다');
  await field.fill('여기 균열 폭 0.3mm 확인 바랍니다');
  await own.getByRole('button', { name: '저장' }).click();
  await expect(own.getByText('(수정됨)')).toBeVisible();
  const edited = ownerLog.getByRole('article').filter({ hasText: '여기 균열 폭 0.3mm 확인 바랍니다' });
  await expect(edited.getByText('(수정됨)')).toBeVisible();

  // A message deleted by its author leaves both lists at once.
  await composer.fill('잘못 보낸 메시지');
  await composer.press('Enter');
  await expect(ownerLog.getByText('잘못 보낸 메시지')).toBeVisible();
  const mistaken = editorLog.getByRole('article').filter({ hasText: '잘못 보낸 메시지' });
  await mistaken.hover();
  await mistaken.getByRole('button', { name: '삭제' }).click();
  await editorPage.getByRole('alertdialog').getByRole('button', { name: '삭제' }).click();
  await expect(editorLog.getByText('잘못 보낸 메시지')).toHaveCount(0);
  await expect(ownerLog.getByText('잘못 보낸 메시지')).toHaveCount(0);
  const rows = await owner.client.from('messages').select('body, deleted_at').eq('project_id', project).order('created_at');
  expect(rows.data?.map((row) => [row.body, Boolean(row.deleted_at)])).toEqual([
    ['여기 균열 폭 0.3mm 확인 바랍니다', false],
    ['잘못 보낸 메시지', true],
  ]);

  await ownerPage.getByRole('group', { name: 'KO/EN' }).getByRole('button', { name: 'EN' }).click();
  const inEnglish = ownerPage.getByRole('log', { name: 'Messages' }).getByRole('article');
  await expect(inEnglish.getByText('(edited)')).toBeVisible();
  await expect(inEnglish.getByText('Drawing location · page 2')).toBeVisible();
  await ownerPage.screenshot({ path: test.info().outputPath('project-chat-en.png') });
  await ownerPage.getByRole('group', { name: 'KO/EN' }).getByRole('button', { name: 'KO' }).click();

  await edited.getByRole('button', { name: '도면에서 보기' }).click();
  await expect(ownerPage.getByTestId('page-indicator')).toHaveText('페이지 2/3', FIRST_LOAD);
  await expect(ownerPage.getByTestId('drawing-canvas')).toHaveAttribute('data-rendered-page', '1', FIRST_LOAD);
  // The spot is marked on the sheet in the location colour (#7c3aed).
  const marked = () =>
    ownerPage.getByTestId('drawing-canvas').evaluate((canvas: HTMLCanvasElement) => {
      const { data } = canvas.getContext('2d')!.getImageData(0, 0, canvas.width, canvas.height);
      let count = 0;
      for (let i = 0; i < data.length; i += 4) if (Math.abs(data[i]! - 124) < 8 && Math.abs(data[i + 1]! - 58) < 8 && Math.abs(data[i + 2]! - 237) < 8) count++;
      return count;
    });
  await expect.poll(marked).toBeGreaterThan(50);
  await ownerPage.screenshot({ path: test.info().outputPath('location-opened.png') });
});
