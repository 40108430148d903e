// Sheet thumbnails against a real server: the card renders the uploaded PDF's first page in the
// worker, and the upload stores a thumbnail for the project cover.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import ws from 'ws';
import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import type { Page } from '@playwright/test';
import { expect, test } from './fixtures';

type Transport = NonNullable<NonNullable<Parameters<typeof createClient>[2]>['realtime']>['transport'];

const SAMPLE = readFileSync(fileURLToPath(new URL('../../assets/samples/architectural-plan.pdf', import.meta.url)));
const PASSWORD = 'correct-horse-1';
const RENDERED = { timeout: 30_000 };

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

async function signedInClient(url: string, email: string): Promise<SupabaseClient> {
  const config = (await (await fetch(`${url}/client-config.json`)).json()) as { publishableKey: string };
  const client = createClient(url, config.publishableKey, {
    auth: { persistSession: false, autoRefreshToken: false },
    realtime: { transport: ws as unknown as Transport },
  });
  expect((await client.auth.signInWithPassword({ email, password: PASSWORD })).error).toBeNull();
  return client;
}

test('a sheet card shows the rendered first page, and the upload stores a thumbnail', async ({ page, server }) => {
  const email = `thumbs${Date.now()}@example.com`;
  await signUp(page, server.url, email);
  const client = await signedInClient(server.url, email);
  expect((await client.from('projects').insert({ name: '썸네일 현장' })).error).toBeNull();
  await page.reload();
  await page.getByRole('button', { name: /썸네일 현장/ }).click();

  await page.getByRole('button', { name: '도면 업로드' }).click();
  const dialog = page.getByRole('dialog', { name: '도면 업로드' });
  await dialog.getByLabel('파일 선택').setInputFiles({ name: 'T-1.pdf', mimeType: 'application/pdf', buffer: SAMPLE });
  await dialog.getByRole('button', { name: '도면 업로드' }).click();

  const image = page.locator('.vd-sheet-card img.vd-sheet-thumb-image');
  await expect(image).toBeVisible(RENDERED);
  await expect(image).toHaveAttribute('src', /^data:image\/jpeg;base64,/);
  const size = await image.evaluate((img: HTMLImageElement) => [img.naturalWidth, img.naturalHeight]);
  expect(Math.max(...size)).toBeLessThanOrEqual(480);
  expect(Math.min(...size)).toBeGreaterThan(1);

  await expect
    .poll(async () => (await client.from('sheets').select('thumbnail_path').eq('name', 'T-1').single()).data?.thumbnail_path, RENDERED)
    .toMatch(/\/thumb_[0-9a-f-]+\.jpg$/);
  const { data } = await client.from('sheets').select('thumbnail_path').eq('name', 'T-1').single();
  const stored = await client.storage.from('drawings').download(data!.thumbnail_path as string);
  expect(stored.error).toBeNull();
  expect(stored.data!.type).toBe('image/jpeg');
});
