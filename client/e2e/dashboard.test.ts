// The dashboard against a real server: create a project through the dialog, rename it in its
// settings, file it in a folder, see the cached list when loading fails, and delete it in two steps.
import type { Page } from '@playwright/test';
import { backendAs, field, signUp } from './accounts';
import { expect, test } from './fixtures';
import { addMember, createProject } from './projectSetup';

const cards = (page: Page) => page.getByRole('list', { name: '내 프로젝트' }).getByRole('listitem');
const backToDashboard = (page: Page) => page.getByRole('button', { name: '← 프로젝트 목록' }).click();

test('creates, renames, files, caches and deletes a project', async ({ page, server }) => {
  await signUp(page, server.url, `dash${Date.now()}@example.com`, '박소장');
  await expect(page.getByText('아직 프로젝트가 없습니다.')).toBeVisible();

  // Create: the new project opens on its sheet list.
  await page.getByRole('button', { name: '새 프로젝트' }).click();
  const dialog = page.getByRole('dialog', { name: '새 프로젝트' });
  await field(page, '프로젝트 이름').fill('판교 오피스');
  await field(page, '현장').fill('성남시 분당구');
  await field(page, '프로젝트 코드').fill('PG-1');
  await dialog.getByRole('button', { name: '만들기' }).click();
  await expect(page.getByRole('heading', { name: '판교 오피스' })).toBeVisible();
  await expect(page.getByRole('tab', { name: '도면 세트' })).toHaveAttribute('aria-selected', 'true');

  await backToDashboard(page);
  const card = cards(page).filter({ hasText: '판교 오피스' });
  await expect(card).toHaveCount(1);
  await expect(card.getByText('PG-1 · 성남시 분당구')).toBeVisible();
  await expect(card.getByText('소유자', { exact: true })).toBeVisible();
  await expect(card.getByText('방금', { exact: true })).toBeVisible();

  // Rename in the settings tab: save is offered only once something changed.
  await card.getByRole('button', { name: /판교 오피스/ }).click();
  await page.getByRole('tab', { name: '설정' }).click();
  const save = page.getByRole('button', { name: '저장', exact: true });
  await expect(save).toBeDisabled();
  await field(page, '프로젝트 이름').fill('판교 오피스 신축');
  await field(page, '위도').fill('37.39');
  await save.click();
  await expect(page.getByText('저장됨')).toBeVisible();
  await expect(page.getByRole('heading', { name: '판교 오피스 신축' })).toBeVisible();
  await expect(save).toBeDisabled();

  // A folder, and the project moved into it; the filing survives a reload.
  await backToDashboard(page);
  await field(page, '새 폴더 이름').fill('1공구');
  await page.getByRole('button', { name: '폴더 추가' }).click();
  const folders = page.getByRole('group', { name: '폴더' });
  await expect(folders.getByRole('button', { name: '1공구' })).toBeVisible();
  await cards(page).first().getByLabel('폴더 이동').selectOption({ label: '1공구' });
  await page.reload();
  await folders.getByRole('button', { name: '폴더 없음' }).click();
  await expect(page.getByText('이 폴더에 프로젝트가 없습니다.')).toBeVisible();
  await folders.getByRole('button', { name: '1공구' }).click();
  await expect(cards(page).filter({ hasText: '판교 오피스 신축' })).toHaveCount(1);
  await expect(cards(page).first().getByLabel('폴더 이동')).toHaveValue(/.+/);

  // When the list cannot be loaded, the device's copy is shown and marked.
  await page.route('**/rest/v1/projects?*', (route) => route.abort());
  await page.reload();
  // The client library retries a failed read for a few seconds before giving up.
  await expect(page.getByText('오프라인 — 저장된 데이터를 표시합니다.')).toBeVisible({ timeout: 20_000 });
  await expect(cards(page).filter({ hasText: '판교 오피스 신축' })).toHaveCount(1);
  await page.unroute('**/rest/v1/projects?*');
  await page.reload();
  await expect(page.getByText('오프라인 — 저장된 데이터를 표시합니다.')).toBeHidden();

  // Delete in two steps; back on the dashboard the project is gone, also after a reload.
  await cards(page)
    .filter({ hasText: '판교 오피스 신축' })
    .getByRole('button', { name: /판교 오피스 신축/ })
    .click();
  await page.getByRole('tab', { name: '설정' }).click();
  await page.getByRole('button', { name: '프로젝트 삭제' }).click();
  await expect(page.getByText('정말 이 프로젝트를 삭제할까요?')).toBeVisible();
  await page.getByRole('button', { name: '영구 삭제' }).click();
  await expect(page.getByRole('heading', { name: '내 프로젝트' })).toBeVisible();
  await expect(page.getByText('아직 프로젝트가 없습니다.')).toBeVisible();
  await page.reload();
  await expect(page.getByText('아직 프로젝트가 없습니다.')).toBeVisible();
});

test('a member who is not the owner sees the settings read-only and no danger zone', async ({ page, server }) => {
  const ownerEmail = `owner${Date.now()}@example.com`;
  const memberEmail = `member${Date.now()}@example.com`;
  await signUp(page, server.url, ownerEmail, '박소장');
  await page.getByRole('button', { name: '로그아웃' }).click();
  await signUp(page, server.url, memberEmail, '박소장');
  const owner = await backendAs(server.url, ownerEmail);
  const member = await backendAs(server.url, memberEmail);
  await addMember(owner.client, await createProject(owner.client, '세종 리모델링'), member.id, 'editor');

  await page.reload();
  const card = cards(page).filter({ hasText: '세종 리모델링' });
  await expect(card.getByText('편집자', { exact: true })).toBeVisible();
  await expect(card.getByRole('button', { name: '즐겨찾기' })).toBeDisabled();
  await card.getByRole('button', { name: /세종 리모델링/ }).click();
  await page.getByRole('tab', { name: '개요' }).click();
  await expect(page.getByRole('button', { name: /멤버\s*2/ })).toBeVisible();
  await page.getByRole('tab', { name: '설정' }).click();
  await expect(page.getByText('소유자만 설정을 변경할 수 있습니다')).toBeVisible();
  await expect(field(page, '프로젝트 이름')).toHaveAttribute('readonly', '');
  await expect(page.getByRole('button', { name: '저장', exact: true })).toHaveCount(0);
  await expect(page.getByRole('button', { name: '프로젝트 삭제' })).toHaveCount(0);
});
