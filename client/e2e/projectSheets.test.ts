// A project's drawings against a real server: upload the sample twice (v1, v2), find v2 current,
// open it in the editor, retry a failed history load and open the past version read-only.
import { expect, test } from './fixtures';
import { FIRST_LOAD, openNewProject, uploadSample } from './projectSetup';

test('uploads a drawing twice as two versions and opens the current and the past one', async ({ page, server }) => {
  const email = `sheets${Date.now()}@example.com`;
  await openNewProject(page, server.url, email, '세종 현장');
  await expect(page.getByRole('tab', { name: '도면 세트' })).toHaveAttribute('aria-selected', 'true');
  await expect(page.getByText('도면이 없습니다', { exact: false })).toBeVisible();

  const list = page.getByRole('list', { name: '도면 세트' });
  await uploadSample(page);
  await expect(list.getByRole('listitem')).toHaveCount(1);
  await expect(list.getByText('A-101', { exact: true })).toBeVisible();
  await expect(list.getByText('미설정')).toBeVisible();

  await uploadSample(page, { newVersion: true });
  await expect(list.getByText('v2', { exact: true })).toBeVisible();
  await expect(list.locator('.vd-sheet-card')).toHaveCount(1);

  await list.locator('.vd-sheet-open').click();
  await expect(page.getByTestId('status-text')).toHaveText('A-101.pdf · 3쪽', FIRST_LOAD);
  await expect(page.getByText('A-101 v2')).toBeVisible();
  await expect(page.getByText('과거 버전 · 읽기 전용')).toBeHidden();

  await page.getByRole('button', { name: '← 도면 목록' }).click();
  // A failed history load is an error with a retry, never "no versions".
  const chain = /\/rest\/v1\/sheets\?.*sheet_no=eq\./;
  await page.route(chain, (route) =>
    route.fulfill({ status: 500, contentType: 'application/json', body: JSON.stringify({ code: 'XX000', message: '잠시 후 다시 시도하세요' }) }),
  );
  await list.getByRole('button', { name: '버전 기록' }).click();
  await expect(list.getByRole('alert')).toHaveText('잠시 후 다시 시도하세요');
  await expect(list.getByText('버전이 없습니다.')).toBeHidden();
  await page.unroute(chain);
  await list.getByRole('button', { name: '재시도' }).click();
  const versions = page.getByRole('list', { name: '버전 기록' });
  await expect(versions.getByRole('button')).toHaveText([/^v2 · 현재 버전 · .* · 마크업 \d+$/, /^v1 · 과거 버전 · 읽기 전용 · /]);
  await versions.getByRole('button', { name: /^v1/ }).click();
  await expect(page.getByTestId('status-text')).toHaveText('A-101.pdf · 3쪽', FIRST_LOAD);
  await expect(page.locator('.vd-sheet-editor-bar').getByText('과거 버전 · 읽기 전용')).toBeVisible();
});
