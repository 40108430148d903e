// A submittal's detail against a real server: reviewers answer in their order (the one whose turn
// it is finds it in "내 업무"), a comment mentioning the owner reaches the owner's bell, and a field
// edit made over an older copy is refused with the conflict text; in Korean and in English.
import type { Browser } from '@playwright/test';
import { PASSWORD, anonymousBackend, backendAs, signUp } from './accounts';
import { expect, test } from './fixtures';
import { addMember, createProject } from './projectSetup';

async function newPage(browser: Browser) {
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 900 } })).newPage();
  return page;
}

test('reviewers answer in turn, a mention reaches the bell, a stale edit is refused', async ({ browser, server }) => {
  test.setTimeout(150_000);
  const stamp = Date.now();
  const ownerEmail = `subowner${stamp}@example.com`;
  const firstEmail = `subfirst${stamp}@example.com`;
  const secondEmail = `subsecond${stamp}@example.com`;

  // The second reviewer is an account in Node; the owner and the first reviewer work in browsers.
  const made = await (await anonymousBackend(server.url)).auth.signUp({ email: secondEmail, password: PASSWORD, options: { data: { name: '최구조' } } });
  expect(made.error).toBeNull();
  const second = await backendAs(server.url, secondEmail);
  const owner = await newPage(browser);
  await signUp(owner, server.url, ownerEmail, '김소장');
  const ownerApi = await backendAs(server.url, ownerEmail);
  const reviewer = await newPage(browser);
  await signUp(reviewer, server.url, firstEmail, '박검토');
  const first = await backendAs(server.url, firstEmail);

  const project = await createProject(ownerApi.client, '광교 현장');
  await addMember(ownerApi.client, project, first.id, 'reviewer');
  await addMember(ownerApi.client, project, second.id, 'reviewer');
  const created = await ownerApi.client.rpc('create_submittal', { p_project: project, p_title: '철골 제작도 1차', p_type: 'shopDrawing', p_due: '2030-03-02' });
  expect(created.error).toBeNull();
  const item = (created.data as { id: string }).id;
  for (const [user, order] of [
    [first.id, 1],
    [second.id, 2],
  ] as const) {
    expect((await ownerApi.client.rpc('add_submittal_reviewer', { p_item: item, p_reviewer: user, p_sequence: order })).error).toBeNull();
  }
  expect((await ownerApi.client.rpc('set_submittal_status', { p_id: item, p_status: 'inReview', p_expected: 'open' })).error).toBeNull();

  // The first reviewer's turn: the submittal is in their "내 업무".
  await reviewer.reload();
  const work = reviewer.getByRole('region', { name: '내 업무' });
  await expect(work.getByRole('listitem')).toHaveText([/제출물#1철골 제작도 1차광교 현장검토중기한 2030-03-02/]);
  await reviewer.screenshot({ path: test.info().outputPath('mywork-submittal-ko.png') });
  await work.getByRole('button', { name: /철골 제작도 1차/ }).click();
  await reviewer.getByRole('tab', { name: '제출물' }).click();
  await reviewer.getByRole('button', { name: '철골 제작도 1차' }).click();
  const detail = reviewer.getByRole('region', { name: '#1 철골 제작도 1차' });
  const reviewers = detail.getByRole('region', { name: '검토자' });
  await expect(reviewers.getByRole('listitem')).toHaveText([/1\.박검토미응답검토 차례/, /2\.최구조미응답대기/]);
  await reviewers.getByRole('combobox', { name: '검토 제출' }).selectOption('approvedAsNoted');
  await reviewers.getByRole('textbox', { name: '검토 의견 (선택)…' }).fill('  용접 상세 보완 조건  ');
  await reviewers.getByRole('button', { name: '검토 제출' }).click();
  await expect(reviewers.getByRole('listitem')).toHaveText([/1\.박검토조건부 승인용접 상세 보완 조건/, /2\.최구조미응답검토 차례/]);
  await expect(reviewers.getByText('1/2 응답')).toBeVisible();
  await expect(reviewers.getByRole('button', { name: '검토 제출' })).toHaveCount(0);
  const reviewRows = await second.client.from('submittal_reviews').select('reviewer, response, comment').eq('item_id', item).order('sequence_order');
  expect(reviewRows.data).toEqual([
    { reviewer: first.id, response: 'approvedAsNoted', comment: '용접 상세 보완 조건' },
    { reviewer: second.id, response: 'pending', comment: null },
  ]);

  // A comment mentioning the owner reaches the owner's bell.
  const comments = detail.getByRole('region', { name: '코멘트' });
  const input = comments.getByRole('textbox');
  await input.pressSequentially('보완 도면 확인 부탁드립니다 @김소');
  await expect(comments.getByRole('listbox').getByRole('option')).toHaveText([/김소장/]);
  await input.press('Enter');
  await comments.getByRole('button', { name: '코멘트 추가' }).click();
  await expect(comments.locator('.vd-mention-chip')).toHaveText('@김소장');
  // The owner also hears of the review as the submitter; the mention is its own entry.
  await expect(owner.getByTestId('notification-badge')).toBeVisible();
  await owner.getByRole('button', { name: '알림' }).click();
  await expect(owner.getByRole('dialog', { name: '알림' }).getByRole('listitem').filter({ hasText: '멘션' })).toHaveCount(1);
  await owner.keyboard.press('Escape');
  await expect(detail.getByRole('region', { name: '활동' })).toContainText('박검토 · 검토 응답: 조건부 승인');
  await reviewer.screenshot({ path: test.info().outputPath('submittal-detail-reviewer-ko.png'), fullPage: true });

  // The owner opens the detail, watches it, attaches a file; then an edit lands from elsewhere.
  await owner.reload();
  await owner.getByRole('button', { name: /광교 현장/ }).click();
  await owner.getByRole('tab', { name: '제출물' }).click();
  await owner.getByRole('button', { name: '철골 제작도 1차' }).click();
  const ownerDetail = owner.getByRole('region', { name: '#1 철골 제작도 1차' });
  await expect(ownerDetail.getByRole('region', { name: '첨부' })).toBeVisible();
  await ownerDetail.getByRole('region', { name: '관전자' }).getByRole('button', { name: '관전', exact: true }).click();
  await expect(ownerDetail.getByRole('region', { name: '관전자' }).getByRole('listitem')).toHaveText(['김소장']);
  await ownerDetail
    .getByRole('region', { name: '첨부' })
    .getByLabel('파일 첨부')
    .setInputFiles({ name: 'calc.PDF', mimeType: 'application/pdf', buffer: Buffer.from('%PDF-1.4\n%%EOF\n') });
  await expect(ownerDetail.getByRole('region', { name: '첨부' }).getByText(`submittal_${item}.pdf`)).toBeVisible();
  expect((await ownerApi.client.from('submittal_items').update({ spec_section: 'KCS 14 31 10' }).eq('id', item)).error).toBeNull();
  const fields = ownerDetail.getByRole('region', { name: '종류' });
  await fields.getByRole('button', { name: '편집' }).click();
  await fields.getByLabel('공종').fill('구조');
  await fields.getByRole('button', { name: '저장' }).click();
  await expect(ownerDetail.getByRole('alert')).toHaveText('제출물 상태가 이미 변경되었습니다. 새로고침 후 다시 시도하세요.');
  // After the refusal the detail shows the stored copy; the edit made again from it goes through.
  await expect(fields).toContainText('KCS 14 31 10');
  await fields.getByRole('button', { name: '편집' }).click();
  await fields.getByLabel('공종').fill('구조');
  await fields.getByRole('button', { name: '저장' }).click();
  await expect(fields).toContainText('KCS 14 31 10 · 공종: 구조');
  await owner.screenshot({ path: test.info().outputPath('submittal-detail-owner-ko.png'), fullPage: true });

  await owner.getByRole('group', { name: 'KO/EN' }).getByRole('button', { name: 'EN' }).click();
  await expect(owner.getByRole('region', { name: 'Reviewers' }).getByText('Their turn')).toBeVisible();
  await owner.screenshot({ path: test.info().outputPath('submittal-detail-owner-en.png'), fullPage: true });
});
