// Two members chat in a project: a message with a mention reaches the other live (with an unread
// badge on another channel and the bell), reactions count, a drawing location opens the drawing at
// its page, a direct message opens between the two and its notification opens that conversation;
// channel members are listed, and an archived channel comes back from the archived list.
import type { Browser, Page } from '@playwright/test';
import { backendAs, signUp } from './accounts';
import { expect, test } from './fixtures';
import { FIRST_LOAD, addMember, createProject, uploadSample } from './projectSetup';

let serial = 0;
const uniqueEmail = (who: string) => `${who}${Date.now()}${(serial += 1)}@example.com`;

async function newPage(browser: Browser): Promise<Page> {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.setViewportSize({ width: 1280, height: 800 });
  return page;
}

async function openChat(page: Page, project: string) {
  await page.getByRole('button', { name: new RegExp(project) }).click();
  await page.getByRole('tab', { name: '채팅' }).click();
  await expect(page.getByRole('heading', { name: '일반' })).toBeVisible();
}

test('members chat live with mentions, reactions, drawing locations and direct messages', async ({ browser, server }) => {
  test.setTimeout(150_000);
  const ownerEmail = uniqueEmail('owner');
  const editorEmail = uniqueEmail('editor');
  const owner = await newPage(browser);
  const editor = await newPage(browser);
  await signUp(owner, server.url, ownerEmail, '김소장');
  await signUp(editor, server.url, editorEmail, '이공무');
  const ownerApi = (await backendAs(server.url, ownerEmail)).client;
  const editorSide = await backendAs(server.url, editorEmail);
  const project = await createProject(ownerApi, '송도 현장');
  await addMember(ownerApi, project, editorSide.id, 'editor');
  await owner.reload();
  await owner.getByRole('button', { name: /송도 현장/ }).click();
  await uploadSample(owner);
  await owner.getByRole('button', { name: '← 프로젝트 목록' }).click();
  await openChat(owner, '송도 현장');

  // The owner opens a second channel and stays there.
  await owner.getByLabel('새 채널 이름').fill('구조');
  await owner.getByRole('button', { name: '채널 만들기' }).click();
  await expect(owner.getByRole('heading', { name: '구조' })).toBeVisible();

  // The editor writes in the default channel, mentioning the owner.
  await editor.reload();
  await openChat(editor, '송도 현장');
  const composer = editor.getByRole('textbox', { name: '메시지 보내기 (@로 멘션)' });
  await composer.pressSequentially('기초 배근 확인 부탁드립니다 @김소');
  await editor
    .getByRole('listbox', { name: '멤버 멘션 자동완성' })
    .getByRole('option', { name: /김소장/ })
    .click();
  await composer.press('Enter');
  const editorLog = editor.getByRole('log', { name: '메시지' });
  await expect(editorLog.locator('.vd-mention-chip')).toHaveText('@김소장');
  await expect(editorLog.getByRole('separator')).toHaveText(['오늘']);

  // Live on the owner's side: the unread badge of the default channel and the bell.
  const channels = owner.getByRole('list', { name: '채널' });
  await expect(channels.getByRole('button', { name: /일반/ })).toContainText('1');
  await expect(owner.getByTestId('notification-badge')).toHaveText('1');
  await channels.getByRole('button', { name: /일반/ }).click();
  const ownerLog = owner.getByRole('log', { name: '메시지' });
  await expect(ownerLog.locator('.vd-mention-chip')).toHaveText('@나');
  await expect(ownerLog.getByText('새 메시지')).toHaveCount(0);
  await expect(channels.getByRole('button', { name: /일반/ })).not.toContainText('1');

  // A reaction counts on both sides.
  await ownerLog.getByRole('article').first().hover();
  await ownerLog.getByRole('button', { name: '반응 추가' }).first().click();
  await owner.getByRole('menu', { name: '반응 추가' }).getByRole('menuitem', { name: '👍' }).click();
  await expect(ownerLog.getByRole('button', { name: '👍 1' })).toHaveAttribute('aria-pressed', 'true');
  await expect(editorLog.getByRole('button', { name: '👍 1' })).toHaveAttribute('aria-pressed', 'false');

  // A message pointing at the drawing opens it.
  const sheet = (await ownerApi.from('sheets').select('id').eq('project_id', project).single()).data as { id: string };
  const general = (await ownerApi.from('channels').select('id').eq('project_id', project).eq('is_default', true).single()).data as { id: string };
  const located = await editorSide.client.rpc('send_channel_message', {
    p_channel: general.id,
    p_body: '여기 균열',
    p_location: { sheet_id: sheet.id, page_index: 1, pin_x: 200, pin_y: 150 },
  });
  expect(located.error).toBeNull();
  await expect(ownerLog.getByText('도면 위치 · 2페이지')).toBeVisible();
  await ownerLog.getByRole('button', { name: '도면에서 보기' }).click();
  await expect(owner.getByTestId('status-text')).toHaveText('A-101.pdf · 3쪽', FIRST_LOAD);
  await expect(owner.getByTestId('page-indicator')).toHaveText('페이지 2/3');

  // A direct message from the editor reaches only the owner.
  await editor.getByRole('button', { name: '대화 상대 찾기' }).click();
  await editor.getByRole('textbox', { name: '대화 상대 찾기' }).fill('김');
  await editor.getByRole('button', { name: '김소장', exact: true }).click();
  await expect(editor.getByRole('heading', { name: '김소장' })).toBeVisible();
  await composer.fill('잠깐 통화 가능하세요?');
  await editor.getByRole('button', { name: '보내기' }).click();
  await expect(editorLog.getByText('잠깐 통화 가능하세요?')).toBeVisible();
  await expect(owner.getByTestId('notification-badge')).toHaveText('2');

  // The owner opens the direct message from the bell, in the chat of its project.
  await owner.getByRole('button', { name: '알림' }).click();
  const dm = owner.getByRole('dialog', { name: '알림' }).getByRole('listitem').filter({ hasText: '다이렉트 메시지' });
  await dm.getByRole('button').first().click();
  await expect(owner.getByRole('heading', { name: '이공무' })).toBeVisible();
  await expect(ownerLog.getByText('잠깐 통화 가능하세요?')).toBeVisible();

  // Members of a public channel: every active project member, the user marked.
  await owner.getByRole('list', { name: '채널' }).getByRole('button', { name: /구조/ }).click();
  await owner.getByRole('button', { name: '멤버' }).click();
  const people = owner.getByRole('dialog', { name: '멤버' }).getByRole('listitem');
  await expect(people).toHaveText([/김소장 \(나\)\s*소유자/, /이공무\s*편집자/]);
  await owner.keyboard.press('Escape');

  // Archived, then brought back from the archived list.
  await owner.getByRole('button', { name: '채널 보관' }).click();
  await owner.getByRole('alertdialog').getByRole('button', { name: '보관' }).click();
  await expect(channels.getByRole('button', { name: /구조/ })).toHaveCount(0);
  await owner.getByRole('button', { name: '보관된 채널' }).click();
  await owner.getByRole('button', { name: '구조 보관 해제' }).click();
  await expect(owner.getByRole('heading', { name: '구조' })).toBeVisible();
  await expect(channels.getByRole('button', { name: /구조/ })).toBeVisible();
});
