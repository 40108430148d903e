// The organisation panel: an owner creates an organisation and issues an invite code to a
// colleague's address; the colleague accepts it, and the owner sees them among the members.
import { backendAs, signUp } from './accounts';
import { expect, test } from './fixtures';
import { createProject } from './projectSetup';

test('an owner creates an organisation, invites by code and moves a project in', async ({ page, browser, server }, testInfo) => {
  test.setTimeout(120_000);
  await page.setViewportSize({ width: 1280, height: 1400 });
  const ownerEmail = `orgowner${Date.now()}@example.com`;
  await signUp(page, server.url, ownerEmail, '김소장');
  const owner = await backendAs(server.url, ownerEmail);
  const project = await createProject(owner.client, '판교 현장');
  await page.goto(`${server.url}/profile`);

  const panel = page.getByRole('region', { name: '조직' });
  await expect(panel.getByText('아직 소속된 조직이 없습니다. 조직을 만들거나 초대 코드를 수락하세요.')).toBeVisible();
  await panel.getByLabel('조직 이름').fill('베리드래프트 건설');
  await panel.getByRole('button', { name: '만들기' }).click();
  await expect(page.getByText('조직이 만들어졌습니다', { exact: true })).toBeVisible();
  await expect(panel.getByRole('list', { name: '멤버' }).getByText('나')).toBeVisible();
  await expect(panel.getByRole('list', { name: '멤버' }).getByText('소유자')).toBeVisible();
  // An owner cannot leave.
  await expect(panel.getByRole('button', { name: '탈퇴' })).toHaveCount(0);

  const colleagueContext = await browser.newContext();
  const colleaguePage = await colleagueContext.newPage();
  const colleagueEmail = `colleague${Date.now()}@example.com`;
  await signUp(colleaguePage, server.url, colleagueEmail, '이대리');
  await colleagueContext.close();

  const inviteButton = panel.getByRole('button', { name: '초대 코드 발급' });
  await panel.getByLabel('초대할 이메일').fill('no-at-sign');
  await expect(inviteButton).toBeDisabled();
  await panel.getByLabel('초대할 이메일').fill(colleagueEmail);
  await inviteButton.click();
  await expect(page.getByText('초대 코드가 발급되었습니다 — 복사해서 전달하세요', { exact: true })).toBeVisible();
  const code = (await panel.getByTestId('org-invite-code').textContent())!.trim();
  await expect(panel.getByText(colleagueEmail)).toBeVisible();

  const colleague = await backendAs(server.url, colleagueEmail);
  expect((await colleague.client.rpc('accept_org_invitation', { p_token: code })).error).toBeNull();

  await panel.getByLabel('프로젝트', { exact: true }).selectOption({ label: '판교 현장' });
  await panel.getByLabel('대상 조직').selectOption({ label: '베리드래프트 건설' });
  await panel.getByRole('button', { name: '이동', exact: true }).click();
  await expect(page.getByText('프로젝트 컨텍스트를 이동했습니다', { exact: true })).toBeVisible();
  const moved = await owner.client.from('projects').select('org_id').eq('id', project).single();
  expect(moved.data?.org_id).toBeTruthy();

  await page.reload();
  const members = page.getByRole('region', { name: '조직' }).getByRole('list', { name: '멤버' });
  await expect(members.getByText('이대리')).toBeVisible();
  await expect(members.getByRole('button', { name: '내보내기' })).toBeVisible();
  await page.screenshot({ path: testInfo.outputPath('org-panel-ko.png'), fullPage: true });
  await page.getByRole('group', { name: 'KO/EN' }).first().getByRole('button', { name: 'EN' }).click();
  await expect(page.getByRole('region', { name: 'Organizations' }).getByRole('button', { name: 'Remove' })).toBeVisible();
  await page.screenshot({ path: testInfo.outputPath('org-panel-en.png'), fullPage: true });
});
