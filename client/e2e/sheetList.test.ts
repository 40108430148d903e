// The sheet list against a real server: two drawings uploaded, then search, favourites, a lock that
// refuses deletion, merging both into one PDF (a PDF and a WebP image), and deleting one.
import { smallWebp } from '../test/smallImages';
import { expect, test } from './fixtures';
import { openNewProject, samplePdf } from './projectSetup';

test('filters, favourites, locks, merges and deletes drawings in the sheet list', async ({ page, server }) => {
  const email = `list${Date.now()}@example.com`;
  const backend = await openNewProject(page, server.url, email, '송도 현장', '박소장');
  await expect(page.getByText('도면이 없습니다', { exact: false })).toBeVisible();

  await page.getByRole('button', { name: '도면 업로드' }).click();
  const dialog = page.getByRole('dialog', { name: '도면 업로드' });
  await dialog.getByLabel('파일 선택').setInputFiles([samplePdf(), { name: 'W-1.webp', mimeType: 'image/webp', buffer: Buffer.from(smallWebp()) }]);
  await dialog.getByRole('button', { name: '도면 업로드' }).click();
  const list = page.getByRole('list', { name: '도면 세트' });
  const cards = list.locator('.vd-sheet-card');
  const card = (name: string) => cards.filter({ has: page.locator('.vd-sheet-name', { hasText: name }) });
  await expect(cards).toHaveCount(2, { timeout: 30_000 });

  // Search and favourites narrow the list; an impossible search shows the no-match text.
  const search = page.getByRole('searchbox', { name: '도면 검색' });
  await search.fill('w-1');
  await expect(cards).toHaveCount(1);
  await expect(card('W-1')).toBeVisible();
  await search.fill('없는 도면');
  await expect(page.getByText('조건에 맞는 도면이 없습니다.')).toBeVisible();
  await search.fill('');
  await card('A-101').getByRole('button', { name: '즐겨찾기' }).click();
  await page.getByLabel('즐겨찾기만').check();
  await expect(cards).toHaveCount(1);
  await expect(card('A-101')).toBeVisible();
  await page.getByLabel('즐겨찾기만').uncheck();
  await expect(cards).toHaveCount(2);

  // A locked drawing shows its badge and refuses deletion, keeping the card.
  const plan = card('A-101');
  await plan.getByRole('button', { name: '잠금', exact: true }).click();
  await plan.getByRole('button', { name: '확인' }).click();
  await expect(plan.getByText('잠김', { exact: true })).toBeVisible();
  await expect(plan.getByText('잠긴 도면 — 버전 교체·수정이 차단됩니다.')).toBeVisible();
  await plan.getByRole('button', { name: '삭제', exact: true }).click();
  await plan.getByRole('button', { name: '확인' }).click();
  await expect(plan.getByRole('alert')).toHaveText('잠긴 도면은 삭제할 수 없습니다 — 먼저 잠금을 해제하세요.');
  await expect(cards).toHaveCount(2);

  // A new tag shows on its card and filters the list.
  await card('W-1').getByRole('button', { name: '태그', exact: true }).click();
  await card('W-1').getByLabel('새 태그 이름').fill('긴급');
  await card('W-1').getByRole('button', { name: '태그 만들기' }).click();
  await expect(card('W-1').locator('.vd-sheet-open .vd-tag-chip')).toHaveText('긴급');
  const filters = page.getByRole('search', { name: '도면 필터' });
  const tagChips = filters.getByRole('group', { name: '태그', exact: true });
  await tagChips.getByRole('button', { name: '긴급' }).click();
  await expect(cards).toHaveCount(1);
  await tagChips.getByRole('button', { name: '긴급' }).click();
  await expect(cards).toHaveCount(2);

  // Bulk classification applies the filled fields; the locked drawing is counted as a failure.
  await page.getByRole('checkbox', { name: '전체선택' }).check();
  await page.getByRole('button', { name: '일괄 분류' }).click();
  const classify = page.getByRole('dialog', { name: '일괄 분류' });
  await classify.getByRole('button', { name: '저장' }).click();
  await expect(classify.getByRole('alert')).toHaveText('하나 이상의 항목을 입력하세요.');
  await classify.getByLabel('층').fill(' 2F ');
  await classify.getByRole('button', { name: '저장' }).click();
  await expect(classify.getByRole('alert')).toHaveText('1개 도면 저장에 실패했습니다.');
  await classify.getByRole('button', { name: '취소' }).click();
  await expect(filters.getByRole('group', { name: '층' }).getByRole('button', { name: '2F' })).toBeVisible();

  // Both selected and merged: the PDF's three pages and the WebP image as one four-page drawing.
  await expect(page.getByText('2개 선택')).toBeVisible();
  await page.getByRole('button', { name: '도면 머지' }).click();
  const merge = page.getByRole('dialog', { name: '도면 머지' });
  await merge.getByLabel('새 도면 이름').fill('합본');
  await merge.getByLabel('새 도면 이름').press('Enter');
  await expect(merge).toBeHidden({ timeout: 30_000 });
  await expect(card('합본')).toBeVisible();
  const merged = await backend.from('sheets').select('page_count').eq('name', '합본').single();
  expect(merged.data?.page_count).toBe(4);

  // Deleting the image drawing removes its card.
  const image = card('W-1');
  await image.getByRole('button', { name: '삭제', exact: true }).click();
  await image.getByRole('button', { name: '확인' }).click();
  await expect(card('W-1')).toHaveCount(0);
  await expect(cards).toHaveCount(2);
});
