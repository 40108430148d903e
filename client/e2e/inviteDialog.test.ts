// The editor's "공유 및 초대" dialog: the owner invites by e-mail and gets a link into the open
// drawing; everyone sees who has access, online first; a colleague who is not the owner is told
// who may invite.
import type { Browser, Page } from '@playwright/test';
import { backendAs, signUp } from './accounts';
import { expect, test } from './fixtures';
import { FIRST_LOAD, addMember, createProject, uploadSample } from './projectSetup';

const uniqueEmail = (who: string) => `${who}${Date.now()}${Math.floor(Math.random() * 1e6)}@example.com`;

async function newPage(browser: Browser): Promise<Page> {
  const context = await browser.newContext({ permissions: ['clipboard-read', 'clipboard-write'] });
  return context.newPage();
}

async function openSheet(page: Page, project: string) {
  await page.getByRole('button', { name: new RegExp(project) }).click();
  await page.getByRole('list', { name: '도면 세트' }).locator('.vd-sheet-open').click();
  await expect(page.getByTestId('status-text')).toHaveText('A-101.pdf · 3쪽', FIRST_LOAD);
}

test('the owner invites from the editor and hands out a link into the drawing; others see who has access', async ({ browser, server }) => {
  test.setTimeout(120_000);
  const ownerEmail = uniqueEmail('owner');
  const colleagueEmail = uniqueEmail('colleague');
  const guestEmail = uniqueEmail('guest');
  const owner = await newPage(browser);
  const colleague = await newPage(browser);
  await signUp(owner, server.url, ownerEmail, '김소장');
  await signUp(colleague, server.url, colleagueEmail, '최기사');
  const ownerApi = (await backendAs(server.url, ownerEmail)).client;
  const project = await createProject(ownerApi, '광교 현장');
  await addMember(ownerApi, project, (await backendAs(server.url, colleagueEmail)).id, 'editor');

  await owner.reload();
  await owner.getByRole('button', { name: /광교 현장/ }).click();
  await uploadSample(owner);
  await owner.getByRole('button', { name: '← 프로젝트 목록' }).click();
  await openSheet(owner, '광교 현장');
  const sheetId = ((await ownerApi.from('sheets').select('id').eq('project_id', project).single()).data as { id: string }).id;

  // Alone on the sheet: the owner online, the colleague offline.
  await owner.getByRole('button', { name: '공유', exact: true }).click();
  const dialog = owner.getByRole('dialog', { name: '공유 및 초대' });
  const people = dialog.getByRole('list', { name: '액세스 권한이 있는 사람' }).getByRole('listitem');
  await expect(people).toHaveCount(2);
  await expect(people.nth(0)).toContainText('김소장 (나)');
  await expect(people.nth(0)).toContainText('소유자');
  await expect(people.nth(0)).toContainText('접속 중');
  await expect(people.nth(1)).toContainText('최기사');
  await expect(people.nth(1)).toContainText('오프라인');

  // The invitation: the link leads into this drawing and copies; the form starts over.
  await dialog.getByLabel('초대할 이메일').fill(`  ${guestEmail} `);
  await dialog.getByLabel('역할', { exact: true }).selectOption('reviewer');
  await dialog.getByRole('button', { name: '초대 보내기' }).click();
  await expect(dialog.getByText(`초대를 보냈습니다: ${guestEmail}`)).toBeVisible();
  const link = await dialog.getByLabel('초대 링크').inputValue();
  const url = new URL(link);
  expect(url.pathname).toBe(`/invite/${project}`);
  expect(url.searchParams.get('sheet')).toBe(sheetId);
  expect(url.searchParams.get('token')).toBeTruthy();
  await dialog.getByRole('button', { name: '링크 복사', exact: true }).click();
  await expect(dialog.getByRole('status').getByRole('button', { name: '복사됨' })).toBeVisible();
  expect(await owner.evaluate(() => navigator.clipboard.readText())).toBe(link);
  await expect(dialog.getByLabel('초대할 이메일')).toHaveValue('');
  await expect(dialog.getByLabel('역할', { exact: true })).toHaveValue('editor');
  const invitation = await ownerApi.from('invitations').select('role,status').eq('project_id', project).eq('email', guestEmail).single();
  expect(invitation.data).toEqual({ role: 'reviewer', status: 'pending' });

  // The invitee joins the list once the project is read again, with its own copyable link.
  const guestRow = people.filter({ hasText: guestEmail.split('@')[0]! });
  await expect(guestRow).toContainText('초대중');
  await guestRow.getByRole('button', { name: '초대 링크 복사' }).click();
  expect(await owner.evaluate(() => navigator.clipboard.readText())).toBe(link);

  // The colleague comes online: listed first among the others, and not allowed to invite.
  await colleague.reload();
  await openSheet(colleague, '광교 현장');
  await expect(people.filter({ hasText: '최기사' })).toContainText('접속 중');
  await colleague.getByRole('button', { name: '공유', exact: true }).click();
  const theirs = colleague.getByRole('dialog', { name: '공유 및 초대' });
  await expect(theirs.getByText('초대는 프로젝트 소유자만 보낼 수 있습니다.')).toBeVisible();
  await expect(theirs.getByLabel('초대할 이메일')).toHaveCount(0);
  await expect(theirs.getByRole('button', { name: '초대 링크 복사' })).toHaveCount(0);
});
