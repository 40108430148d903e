// A daily log in the project's "작업일보" tab, against a real server: the owner writes one, saves a
// draft (the dashboard lists it under "내 작성 중 양식"), submits it, and it locks for good.
import { expect, test } from './fixtures';
import { openNewProject } from './projectSetup';

test('a daily log is written, shows among the drafts, is submitted and locks', async ({ page, server }) => {
  test.setTimeout(120_000);
  await page.setViewportSize({ width: 1280, height: 900 });
  const email = `logs${Date.now()}@example.com`;
  const client = await openNewProject(page, server.url, email, '세종 현장', '김현장');

  await page.getByRole('tab', { name: '작업일보' }).click();
  await expect(page.getByText('작업일보가 없습니다')).toBeVisible();
  await page.getByRole('button', { name: '새 작업일보' }).click();
  const form = page.getByTestId('daily-log-form');
  await form.getByLabel('날씨').selectOption('흐림');
  await form.getByRole('button', { name: '행 추가' }).first().click();
  await form.getByLabel('공종별 투입인원 1 공종').fill('철근');
  await form.getByLabel('공종별 투입인원 1 인원').fill('7');
  await form.getByLabel('금일 작업내용').fill('지하 1층 기초 철근 배근');
  await page.screenshot({ path: test.info().outputPath('daily-form-ko.png') });
  await form.getByRole('button', { name: '임시저장' }).click();
  await expect(form).toBeHidden({ timeout: 10_000 });
  const row = page.getByRole('button', { name: /흐림/ });
  await expect(row).toContainText('인원 7');
  await expect(row).toContainText('작성 중');
  await expect(page.getByText('작업일보 1건')).toBeVisible();

  // The draft shows on the dashboard.
  await page.getByRole('button', { name: '← 프로젝트 목록' }).click();
  const drafts = page.getByTestId('my-drafts');
  await expect(drafts).toContainText('내 작성 중 양식');
  await expect(drafts).toContainText('미제출 1건');
  await expect(drafts).toContainText('세종 현장');
  await page.screenshot({ path: test.info().outputPath('drafts-ko.png') });
  await drafts.getByRole('button', { name: /세종 현장/ }).click();

  // Submitting asks first, then locks the log.
  await page.getByRole('tab', { name: '작업일보' }).click();
  await page.getByRole('button', { name: /흐림/ }).click();
  await form.getByRole('button', { name: '제출' }).click();
  await page.getByRole('alertdialog').getByRole('button', { name: '제출' }).click();
  await expect(form).toBeHidden();
  await expect(page.getByRole('button', { name: /흐림/ })).toContainText('제출됨');
  await page.getByRole('button', { name: /흐림/ }).click();
  await expect(form.getByText('제출된 작업일보 (읽기 전용) · 작성: 나')).toBeVisible();
  await expect(form.getByRole('button', { name: '제출' })).toHaveCount(0);
  await expect(form.getByLabel('금일 작업내용')).toBeDisabled();
  await page.screenshot({ path: test.info().outputPath('daily-locked-ko.png') });

  // The server holds the lock too, whatever a client sends.
  const { data: logs } = await client.from('daily_logs').select('id, status');
  expect(logs).toEqual([{ id: expect.any(String), status: 'submitted' }]);
  const change = await client.from('daily_logs').update({ weather: '비' }).eq('id', logs![0]!.id).select('id');
  expect(change.data ?? []).toHaveLength(0);

  await form.getByRole('button', { name: '닫기' }).click();
  await page.getByRole('group', { name: 'KO/EN' }).getByRole('button', { name: 'EN' }).click();
  await page.getByRole('tab', { name: 'Safety' }).click();
  await page.getByRole('button', { name: 'New inspection' }).first().click();
  await expect(page.getByTestId('inspection-form').getByLabel('Checklist 1 Category')).toHaveValue('Fall');
  await page.screenshot({ path: test.info().outputPath('inspection-en.png') });
});
