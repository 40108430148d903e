// "내 업무" on the dashboard against a real server: a failed load says so with "재시도" (never
// "nothing assigned"), and the retry lists the open item assigned to the user and the RFI in
// their court, the overdue one first.
import { backendAs, signUp } from './accounts';
import { expect, test } from './fixtures';
import { createProject } from './projectSetup';

test('my work shows a failed load with a retry, then the assigned item and the RFI in my court', async ({ page, server }) => {
  test.setTimeout(90_000);
  await page.setViewportSize({ width: 1280, height: 860 });
  const email = `mywork${Date.now()}@example.com`;
  await signUp(page, server.url, email, '김소장');
  const me = await backendAs(server.url, email);
  const project = await createProject(me.client, '위례 현장');
  const sheet = await me.client.from('sheets').insert({ project_id: project, name: 'A-101', sheet_no: 'A-101', version_no: 1 }).select('id').single();
  const item = await me.client.rpc('create_issue', {
    p_sheet: (sheet.data as { id: string }).id,
    p_page: 0,
    p_x: 1,
    p_y: 2,
    p_title: '방수층 들뜸',
    p_desc: null,
    p_priority: 'high',
    p_assignee: me.id,
    p_due: '2030-01-10',
  });
  expect(item.error).toBeNull();
  const rfi = await me.client.rpc('create_rfi_v2', { p_project: project, p_subject: '창호 상세 확인', p_due: '2020-05-01' });
  expect(rfi.error).toBeNull();
  expect((await me.client.rpc('set_rfi_ball', { p_id: (rfi.data as { id: string }).id, p_ball: me.id })).error).toBeNull();

  // The items cannot be read until the retry.
  let failNext = true;
  await page.route(
    (url) => url.pathname.endsWith('/rest/v1/issues') && url.search.includes('assignee=eq.'),
    async (route) => {
      if (failNext) {
        await route.fulfill({ status: 500, contentType: 'application/json', body: JSON.stringify({ message: 'database is down' }) });
      } else await route.continue();
    },
  );
  await page.reload();
  const panel = page.getByRole('region', { name: '내 업무' });
  await expect(panel.getByRole('alert')).toContainText('내 업무를 불러오지 못했습니다.');
  await expect(panel.getByText('배정된 업무가 없습니다.')).toBeHidden();
  await page.screenshot({ path: test.info().outputPath('mywork-failed-ko.png') });

  failNext = false;
  await panel.getByRole('button', { name: '재시도' }).click();
  await expect(panel.getByText('배정된 항목 2건')).toBeVisible();
  await expect(panel.getByText('기한 초과 1건')).toBeVisible();
  await expect(panel.getByRole('listitem')).toHaveText([
    /RFI#1창호 상세 확인위례 현장접수기한 2020-05-01/,
    /검측#1방수층 들뜸위례 현장검측요청기한 2030-01-10/,
  ]);
  await page.screenshot({ path: test.info().outputPath('mywork-ko.png') });
  await page.getByRole('group', { name: 'KO/EN' }).getByRole('button', { name: 'EN' }).click();
  await expect(page.getByRole('region', { name: 'My work' }).getByText('2 assigned item(s)')).toBeVisible();
  await page.screenshot({ path: test.info().outputPath('mywork-en.png') });
  await page
    .getByRole('region', { name: 'My work' })
    .getByRole('button', { name: /방수층 들뜸/ })
    .click();
  await expect(page.getByRole('heading', { name: '위례 현장' })).toBeVisible();
});
