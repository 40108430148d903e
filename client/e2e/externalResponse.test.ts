// Outside parties without an account answer through an expiring link: an RFI answered on
// "/external/<token>" in a signed-out browser reaches the project live, and a submittal's link,
// issued from its detail, takes one review comment in English.
import type { Browser, Page } from '@playwright/test';
import { backendAs, signUp } from './accounts';
import { expect, test } from './fixtures';
import { createProject } from './projectSetup';

let serial = 0;
const uniqueEmail = (who: string) => `${who}${Date.now()}${(serial += 1)}@example.com`;

async function signedOutPage(browser: Browser): Promise<Page> {
  const context = await browser.newContext();
  return context.newPage();
}

test('an outside party answers an RFI through its link and the project sees it live', async ({ browser, server }) => {
  test.setTimeout(120_000);
  const email = uniqueEmail('owner');
  const owner = await (await browser.newContext()).newPage();
  await signUp(owner, server.url, email, '김소장');
  const api = (await backendAs(server.url, email)).client;
  const project = await createProject(api, '판교 현장');
  const rfi = await api.rpc('create_rfi_v2', { p_project: project, p_subject: '기초 철근 간격 확인', p_question: '도면과 시방서의 간격이 다릅니다.' });
  expect(rfi.error).toBeNull();
  const link = await api.rpc('create_external_token', {
    p_target_kind: 'rfi',
    p_target_id: (rfi.data as { id: string }).id,
    p_scope: 'respond',
    p_ttl_hours: 168,
  });
  expect(link.error).toBeNull();
  const token = (link.data as { token: string }).token;

  await owner.reload();
  await expect(owner.getByRole('button', { name: '알림' })).toBeVisible();
  await expect(owner.getByTestId('notification-badge')).toHaveCount(0);

  const visitor = await signedOutPage(browser);
  await visitor.goto(`${server.url}/external/${token}`);
  await expect(visitor.getByText('RFI #1')).toBeVisible();
  await expect(visitor.getByRole('heading', { name: /기초 철근 간격 확인/ })).toBeVisible();
  await expect(visitor.getByText('도면과 시방서의 간격이 다릅니다.')).toBeVisible();
  await expect(visitor.getByText('아직 회신이 없습니다.')).toBeVisible();
  await visitor.screenshot({ path: test.info().outputPath('external-rfi-ko.png'), fullPage: true });
  const submit = visitor.getByRole('button', { name: '회신 제출' });
  await expect(submit).toBeDisabled();
  await visitor.getByRole('textbox', { name: '회신 작성' }).fill('  간격은 200mm로 시공하십시오. ');
  await submit.click();
  await expect(visitor.getByText('회신이 제출되었습니다. 감사합니다.')).toBeVisible();
  await expect(visitor.getByTestId('external-answer')).toHaveText('간격은 200mm로 시공하십시오.');

  // Live for the project: the owner's bell, without a reload.
  await expect(owner.getByTestId('notification-badge')).toHaveText('1');
  await owner.getByRole('button', { name: '알림' }).click();
  const item = owner.getByRole('dialog', { name: '알림' }).getByRole('listitem').first();
  await expect(item).toContainText('외부 회신');
  await expect(item).toContainText('정보요청 #1');

  // The link is used up: opened again it shows the answer and takes no second one.
  await visitor.reload();
  await expect(visitor.getByTestId('external-answer')).toHaveText('간격은 200mm로 시공하십시오.');
  await expect(visitor.getByText('현재 회신을 받을 수 있는 상태가 아닙니다.')).toBeVisible();

  // A revoked or unknown token shows the same invalid-link card.
  const stranger = await signedOutPage(browser);
  await stranger.goto(`${server.url}/external/not-a-token`);
  await expect(stranger.getByText('유효하지 않거나 만료된 링크입니다.')).toBeVisible();
});

test('a submittal link issued from its detail takes one review comment, in English', async ({ browser, server }) => {
  test.setTimeout(120_000);
  const email = uniqueEmail('owner');
  const owner = await (await browser.newContext({ permissions: ['clipboard-read', 'clipboard-write'] })).newPage();
  await signUp(owner, server.url, email, '김소장');
  const api = (await backendAs(server.url, email)).client;
  await createProject(api, '판교 현장');
  await owner.reload();
  await owner.getByRole('button', { name: /판교 현장/ }).click();
  await owner.getByRole('tab', { name: '제출물' }).click();
  await owner.getByRole('button', { name: '새 제출물' }).click();
  const dialog = owner.getByRole('dialog', { name: '새 제출물 작성' });
  await dialog.getByLabel('제목').fill('철골 제작도 1차 제출');
  await dialog.getByLabel('종류').selectOption('shopDrawing');
  await dialog.getByLabel('시방 절').fill('KCS 14 31 10');
  await dialog.getByRole('button', { name: '제출' }).click();
  const detail = owner.getByRole('region', { name: '#1 철골 제작도 1차 제출' });
  await expect(detail).toBeVisible();
  const panel = detail.getByRole('region', { name: '외부 공유 링크' });
  await panel.getByRole('button', { name: '링크 발급' }).click();
  const address = await panel.getByRole('textbox', { name: '외부 공유 링크' }).inputValue();
  expect(new URL(address).pathname).toMatch(/^\/external\/[\w-]{30,}$/);
  await expect(panel.getByText('활성')).toBeVisible();
  await owner.screenshot({ path: test.info().outputPath('submittal-detail-ko.png'), fullPage: true });

  const visitor = await signedOutPage(browser);
  await visitor.goto(address);
  await expect(visitor.getByText('제출물 #1')).toBeVisible();
  await visitor.getByRole('button', { name: 'EN' }).click();
  await expect(visitor.getByText('Submittal #1')).toBeVisible();
  await expect(visitor.getByText('Type: Shop drawing · Standard: KCS 14 31 10')).toBeVisible();
  await visitor.getByLabel('Review outcome (optional)').selectOption('approvedAsNoted');
  await visitor.getByRole('textbox', { name: 'Review comment' }).fill('Weld sizes as noted on sheet 3.');
  await visitor.screenshot({ path: test.info().outputPath('external-submittal-en.png'), fullPage: true });
  await visitor.getByRole('button', { name: 'Submit answer' }).click();
  await expect(visitor.getByText('Your comment was submitted. Thank you.')).toBeVisible();

  // The owner sees the external opinion and the link answered.
  await owner.getByRole('button', { name: '← 제출물 목록' }).click();
  await owner.getByRole('button', { name: '철골 제작도 1차 제출' }).click();
  await expect(owner.getByText('Weld sizes as noted on sheet 3.')).toBeVisible();
  await expect(owner.getByRole('region', { name: '외부 공유 링크' }).getByText('회신완료')).toBeVisible();
});
