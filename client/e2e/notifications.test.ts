// Two people on one drawing: one mentions the other in a sheet comment, the mention appears live in
// the other's bell and opens the drawing; a read-only share link opens the drawing without an
// account until it is revoked.
import type { Browser, Page } from '@playwright/test';
import { backendAs, signUp } from './accounts';
import { expect, test } from './fixtures';
import { FIRST_LOAD, addMember, createProject, uploadSample } from './projectSetup';

let serial = 0;
const uniqueEmail = (who: string) => `${who}${Date.now()}${(serial += 1)}@example.com`;

async function newPage(browser: Browser): Promise<Page> {
  const context = await browser.newContext({ permissions: ['clipboard-read', 'clipboard-write'] });
  return context.newPage();
}

test('a mention reaches the other member live and opens the drawing; a share link opens it read-only until revoked', async ({ browser, server }) => {
  test.setTimeout(150_000);
  const ownerEmail = uniqueEmail('owner');
  const editorEmail = uniqueEmail('editor');
  const owner = await newPage(browser);
  await signUp(owner, server.url, ownerEmail, '김소장');
  const ownerApi = (await backendAs(server.url, ownerEmail)).client;
  const project = await createProject(ownerApi, '판교 현장');
  await owner.reload();
  await owner.getByRole('button', { name: /판교 현장/ }).click();
  await uploadSample(owner);
  const sheets = owner.getByRole('list', { name: '도면 세트' });
  await expect(sheets.getByText('A-101', { exact: true })).toBeVisible();

  const editor = await newPage(browser);
  await signUp(editor, server.url, editorEmail, '이공무');
  await addMember(ownerApi, project, (await backendAs(server.url, editorEmail)).id, 'editor');

  // The owner waits on the dashboard with an empty bell.
  await owner.getByRole('button', { name: '← 프로젝트 목록' }).click();
  const bell = owner.getByRole('button', { name: '알림' });
  await expect(bell).toBeVisible();
  await expect(owner.getByTestId('notification-badge')).toHaveCount(0);

  // The editor opens the drawing and mentions the owner, picked from the list with the keyboard.
  await editor.reload();
  await editor.getByRole('button', { name: /판교 현장/ }).click();
  await editor.getByRole('list', { name: '도면 세트' }).locator('.vd-sheet-open').click();
  await expect(editor.getByTestId('status-text')).toHaveText('A-101.pdf · 3쪽', FIRST_LOAD);
  await editor.getByRole('button', { name: '코멘트', exact: true }).click();
  const comments = editor.getByRole('dialog', { name: '코멘트' });
  const input = comments.getByRole('textbox');
  await input.pressSequentially('도면 확인 부탁드립니다 @김소');
  const suggestions = comments.getByRole('listbox', { name: '멤버 멘션 자동완성' });
  await expect(suggestions.getByRole('option')).toHaveText([/김소장/]);
  await input.press('Enter');
  await expect(input).toHaveValue('도면 확인 부탁드립니다 @김소장 ');
  await comments.getByRole('button', { name: '보내기' }).click();
  await expect(comments.locator('.vd-mention-chip')).toHaveText('@김소장');

  // Live in the owner's bell; opening it goes to the drawing.
  await expect(owner.getByTestId('notification-badge')).toHaveText('1');
  await bell.click();
  const panel = owner.getByRole('dialog', { name: '알림' });
  const item = panel.getByRole('listitem').first();
  await expect(item).toContainText('멘션');
  await expect(item).toContainText('도면');
  await expect(item).toContainText('A-101');
  await item.getByRole('button').first().click();
  await expect(owner.getByTestId('status-text')).toHaveText('A-101.pdf · 3쪽', FIRST_LOAD);
  await expect(owner.getByTestId('notification-badge')).toHaveCount(0);

  // A share link made from the sheet list opens the drawing read-only without an account.
  await owner.getByRole('button', { name: '← 도면 목록' }).click();
  await sheets.getByRole('button', { name: '공유 링크' }).click();
  const share = owner.getByRole('dialog', { name: '도면 공유 링크' });
  await share.getByRole('button', { name: '공유 링크 만들기' }).click();
  const address = await share.getByLabel('공유 링크 주소').inputValue();
  expect(new URL(address).pathname).toMatch(/^\/share\/[\w-]{20,}$/);
  await expect(share.getByText('활성 링크 1개')).toBeVisible();

  const visitor = await newPage(browser);
  await visitor.goto(address);
  await expect(visitor.getByTestId('status-text')).toHaveText('A-101.pdf · 3쪽', FIRST_LOAD);
  await expect(visitor.getByRole('button', { name: '로그인하고 편집' })).toBeVisible();

  await share.getByRole('button', { name: '회수' }).click();
  await expect(share.getByText('활성 링크 1개')).toHaveCount(0);
  const late = await newPage(browser);
  await late.goto(address);
  await expect(late.getByText('유효하지 않거나 만료된 링크입니다')).toBeVisible();
  await late.getByRole('button', { name: '로그인' }).click();
  await expect(late.getByRole('button', { name: '가입하기', exact: true }).first()).toBeVisible();
});
