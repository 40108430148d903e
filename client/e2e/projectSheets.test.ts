// A project's drawings against a real server: upload the sample twice (v1, v2), find v2 current,
// open it in the editor, and open the past version read-only.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import ws from 'ws';
import { createClient } from '@supabase/supabase-js';
import type { Page } from '@playwright/test';
import { expect, test } from './fixtures';

type Transport = NonNullable<NonNullable<Parameters<typeof createClient>[2]>['realtime']>['transport'];

const SAMPLE = readFileSync(fileURLToPath(new URL('../../assets/samples/architectural-plan.pdf', import.meta.url)));
const PASSWORD = 'correct-horse-1';
// The first PDF of a page compiles PDFium on a shared 2-core machine.
const FIRST_LOAD = { timeout: 30_000 };

const field = (page: Page, label: string) => page.getByLabel(label, { exact: true });

async function signUp(page: Page, url: string, email: string) {
  await page.goto(url);
  await page.getByRole('button', { name: '가입하기', exact: true }).first().click();
  await field(page, '이름').fill('김현장');
  await field(page, '이메일').fill(email);
  await field(page, '비밀번호').fill(PASSWORD);
  await field(page, '비밀번호 확인').fill(PASSWORD);
  await page.getByLabel('전체 동의').check();
  await page.locator('form button[type="submit"]').click();
  await expect(page.getByRole('heading', { name: '내 프로젝트' })).toBeVisible();
}

async function createProject(url: string, email: string, name: string) {
  const config = (await (await fetch(`${url}/client-config.json`)).json()) as { publishableKey: string };
  const client = createClient(url, config.publishableKey, {
    auth: { persistSession: false, autoRefreshToken: false },
    // Node 20 has no WebSocket of its own.
    realtime: { transport: ws as unknown as Transport },
  });
  const signedIn = await client.auth.signInWithPassword({ email, password: PASSWORD });
  expect(signedIn.error).toBeNull();
  const created = await client.from('projects').insert({ name }).select('id').single();
  expect(created.error).toBeNull();
}

async function uploadSample(page: Page) {
  await page.getByRole('button', { name: '도면 업로드' }).click();
  const dialog = page.getByRole('dialog', { name: '도면 업로드' });
  await dialog.getByLabel('파일 선택').setInputFiles({ name: 'A-101.pdf', mimeType: 'application/pdf', buffer: SAMPLE });
  await expect(dialog.getByText('A-101.pdf')).toBeVisible();
  await dialog.getByRole('button', { name: '도면 업로드' }).click();
  await expect(dialog).toBeHidden();
}

test('uploads a drawing twice as two versions and opens the current and the past one', async ({ page, server }) => {
  const email = `sheets${Date.now()}@example.com`;
  await signUp(page, server.url, email);
  await createProject(server.url, email, '세종 현장');
  await page.reload();
  await page.getByRole('button', { name: /세종 현장/ }).click();
  await expect(page.getByRole('tab', { name: '도면 세트' })).toHaveAttribute('aria-selected', 'true');
  await expect(page.getByText('도면이 없습니다', { exact: false })).toBeVisible();

  const list = page.getByRole('list', { name: '도면 세트' });
  await uploadSample(page);
  await expect(list.getByRole('listitem')).toHaveCount(1);
  await expect(list.getByText('A-101', { exact: true })).toBeVisible();
  await expect(list.getByText('미설정')).toBeVisible();

  await uploadSample(page);
  await expect(list.getByText('v2', { exact: true })).toBeVisible();
  await expect(list.locator('.vd-sheet-card')).toHaveCount(1);

  await list.locator('.vd-sheet-open').click();
  await expect(page.getByTestId('status-text')).toHaveText('A-101.pdf · 3쪽', FIRST_LOAD);
  await expect(page.getByText('A-101 v2')).toBeVisible();
  await expect(page.getByText('과거 버전 · 읽기 전용')).toBeHidden();

  await page.getByRole('button', { name: '← 도면 목록' }).click();
  await list.getByRole('button', { name: '버전 기록' }).click();
  const versions = page.getByRole('list', { name: '버전 기록' });
  await expect(versions.getByRole('button')).toHaveText(['v2 · 현재 버전', 'v1 · 과거 버전 · 읽기 전용']);
  await versions.getByRole('button', { name: /^v1/ }).click();
  await expect(page.getByTestId('status-text')).toHaveText('A-101.pdf · 3쪽', FIRST_LOAD);
  await expect(page.locator('.vd-sheet-editor-bar').getByText('과거 버전 · 읽기 전용')).toBeVisible();
});
