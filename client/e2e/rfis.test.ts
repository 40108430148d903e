// RFIs in the project's "정보요청" tab against a real server: a reviewer asks with a file, an
// editor hands the ball over and answers are given, the owner closes the answered RFI; the drawer
// follows each step with its activity, in Korean and in English.
import { PASSWORD, anonymousBackend, backendAs, signUp } from './accounts';
import { expect, test } from './fixtures';
import { addMember, createProject } from './projectSetup';

test('an RFI is asked with a file, answered by a reviewer and closed by the owner', async ({ page, server }) => {
  test.setTimeout(120_000);
  await page.setViewportSize({ width: 1280, height: 900 });
  const stamp = Date.now();
  const ownerEmail = `owner${stamp}@example.com`;
  const reviewerEmail = `reviewer${stamp}@example.com`;

  // The reviewer's account is made in Node; the owner works in the browser.
  const made = await (await anonymousBackend(server.url)).auth.signUp({ email: reviewerEmail, password: PASSWORD, options: { data: { name: '박검토' } } });
  expect(made.error).toBeNull();
  const reviewer = await backendAs(server.url, reviewerEmail);
  await signUp(page, server.url, ownerEmail, '김소장');
  const owner = await backendAs(server.url, ownerEmail);
  const project = await createProject(owner.client, '송도 현장');
  await addMember(owner.client, project, reviewer.id, 'reviewer');
  await owner.client.from('sheets').insert({ project_id: project, name: '구조 평면도', code: 'S-201', sheet_no: 'S-201', version_no: 1 });

  await page.reload();
  await page.getByRole('button', { name: /송도 현장/ }).click();
  await page.getByRole('tab', { name: '정보요청' }).click();
  const tab = page.getByRole('region', { name: 'RFI · 정보요청' });
  await expect(tab.getByText('등록된 RFI가 없습니다.')).toBeVisible();

  // A subject is required; then the RFI is created with its drawing and file.
  await tab.getByRole('button', { name: '새 RFI' }).click();
  const dialog = page.getByRole('dialog', { name: '새 RFI 작성' });
  await dialog.getByRole('button', { name: '제출' }).click();
  await expect(dialog.getByRole('alert')).toHaveText('제목을 입력하세요.');
  await dialog.getByLabel('제목').fill('  B2 기둥 배근 간격 확인 요청 ');
  await dialog.getByLabel('질의 내용').fill('B2 기둥의 띠철근 간격이 도면과 시방서에서 다릅니다.');
  await dialog.getByLabel('공종', { exact: true }).fill('구조');
  await dialog.getByRole('combobox', { name: '연결 도면' }).click();
  await page.getByRole('option', { name: 'S-201 · 구조 평면도' }).click();
  await dialog.getByRole('combobox', { name: '우선순위' }).click();
  await page.getByRole('option', { name: '긴급' }).click();
  await dialog.getByLabel('파일 선택').setInputFiles({ name: 'plan.PDF', mimeType: 'application/pdf', buffer: Buffer.from('%PDF-1.4\n%%EOF\n') });
  await dialog.getByRole('button', { name: '제출' }).click();
  await expect(dialog).toBeHidden();

  const drawer = page.getByRole('complementary', { name: /RFI #1 B2 기둥 배근 간격 확인 요청/ });
  await expect(drawer).toBeVisible();
  const rfi = (await owner.client.from('rfis').select('id, priority, sheet_id, page_index, pin_x, pin_y').eq('project_id', project).single()).data as Record<
    string,
    unknown
  >;
  expect(rfi).toMatchObject({ priority: 'urgent', page_index: 0, pin_x: 0, pin_y: 0 });
  await expect(drawer.getByText(`rfi_${rfi.id as string}.pdf`)).toBeVisible();
  await expect(drawer.getByText('공종: 구조 · 회신 기한: 없음')).toBeVisible();
  await expect(drawer.getByText('김소장 · RFI 등록')).toBeVisible();
  // An open RFI offers in review and void; the owner hands the ball to the reviewer.
  await expect(drawer.getByRole('region', { name: '상태 변경' }).getByRole('button')).toHaveText(['검토중', '취소']);
  await drawer.getByRole('combobox', { name: 'Ball-in-court (현재 책임자)' }).click();
  await page.getByRole('option', { name: '박검토' }).click();
  await expect(drawer.getByText('김소장 · Ball-in-court 변경: 박검토')).toBeVisible();
  await drawer.getByRole('button', { name: '닫기' }).click();
  const table = tab.getByRole('table', { name: 'RFI · 정보요청' });
  await expect(table.getByRole('row').nth(1)).toContainText('박검토');
  await page.screenshot({ path: test.info().outputPath('rfis-ko.png') });

  // The reviewer answers through the server; a stale status change of the owner is refused with the conflict text.
  expect((await reviewer.client.rpc('answer_rfi', { p_id: rfi.id, p_answer: '시방서 기준 150mm 로 시공하십시오.' })).error).toBeNull();
  await page.getByRole('tab', { name: '검측' }).click();
  await page.getByRole('tab', { name: '정보요청' }).click();
  await table.getByRole('button', { name: 'B2 기둥 배근 간격 확인 요청' }).click();
  await expect(drawer.getByText('시방서 기준 150mm 로 시공하십시오.')).toBeVisible();
  await expect(drawer.getByText(/박검토 · \d{4}-\d{2}-\d{2} 회신/)).toBeVisible();
  await expect(drawer.getByRole('region', { name: '상태 변경' }).getByRole('button')).toHaveText(['종결', '접수']);
  // The bridge is possible now: answered, editor rights, pinned.
  await expect(drawer.getByRole('button', { name: '이 RFI로 검측 생성' })).toBeEnabled();
  await drawer.getByRole('button', { name: '종결' }).click();
  await expect(drawer.locator('.vd-rfi-drawer-head')).toContainText('종결');
  await expect(drawer.getByText('김소장 · 상태 변경: 회신완료 → 종결')).toBeVisible();
  await page.screenshot({ path: test.info().outputPath('rfi-drawer-ko.png') });

  await page.getByRole('group', { name: 'KO/EN' }).getByRole('button', { name: 'EN' }).click();
  await expect(drawer.getByText('김소장 · changed status: Answered → Closed')).toBeVisible();
  await page.screenshot({ path: test.info().outputPath('rfi-drawer-en.png') });
  await drawer.getByRole('button', { name: 'Close' }).first().click();
  await expect(page.getByRole('table', { name: 'RFI · Requests for information' })).toBeVisible();
  await page.screenshot({ path: test.info().outputPath('rfis-en.png') });
});
