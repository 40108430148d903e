// The upload dialog against a real server: kept and de-duplicated files, a version set added
// inline, the carry-forward preview in update mode, and the new version filed under the set.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import ws from 'ws';
import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import type { Page } from '@playwright/test';
import { expect, test } from './fixtures';

type Transport = NonNullable<NonNullable<Parameters<typeof createClient>[2]>['realtime']>['transport'];

const SAMPLE = readFileSync(fileURLToPath(new URL('../../assets/samples/architectural-plan.pdf', import.meta.url)));
const PASSWORD = 'correct-horse-1';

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

const sample = (name: string) => ({ name, mimeType: 'application/pdf', buffer: SAMPLE });

test('update mode previews the carry-forward and files the new version under a version set added inline', async ({ page, server }) => {
  const email = `dialog${Date.now()}@example.com`;
  await signUp(page, server.url, email);
  const client = await signedInClient(server.url, email);
  expect((await client.from('projects').insert({ name: '대화상자 현장' })).error).toBeNull();
  await page.reload();
  await page.getByRole('button', { name: /대화상자 현장/ }).click();

  const dialog = page.getByRole('dialog', { name: '도면 업로드' });
  await page.getByRole('button', { name: '도면 업로드' }).click();
  const chooser = dialog.getByLabel('파일 선택');
  await chooser.setInputFiles([sample('A-101.pdf'), { name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('x') }]);
  await chooser.setInputFiles([sample('A-101.pdf')]);
  const files = dialog.locator('.vd-upload-files li');
  await expect(files).toHaveCount(1);
  await expect(files).toContainText(`A-101.pdf ${Math.round(SAMPLE.length / 1024)} KB`);
  await dialog.getByRole('button', { name: '도면 업로드' }).click();
  await expect(dialog).toBeHidden();
  await expect(page.locator('.vd-sheet-card')).toHaveCount(1);

  await page.getByRole('button', { name: '도면 업로드' }).click();
  await dialog.getByLabel('기존 도면 갱신').check();
  await chooser.setInputFiles([sample('A-101.pdf')]);
  await expect(dialog.getByText('0개 마크업을 이어받습니다')).toBeVisible();

  await dialog.getByRole('button', { name: '+ 버전 세트 추가' }).click();
  await dialog.getByLabel('버전 세트 이름').fill('2차 발행');
  await dialog.getByLabel('발행일 (선택)').fill('2026-03-02');
  await dialog.getByRole('button', { name: '추가', exact: true }).click();
  await expect(dialog.getByLabel('버전 세트')).toHaveValue(/.+/);
  await expect(dialog.getByLabel('버전 세트').locator('option:checked')).toHaveText('2차 발행 · 2026-03-02');

  await dialog.getByRole('button', { name: '도면 업로드' }).click();
  await expect(page.getByText('v2', { exact: true })).toBeVisible();
  const { data } = await client.from('sheets').select('version_no, version_set_id').eq('sheet_no', 'A-101').order('version_no');
  const [set] = (await client.from('version_sets').select('id')).data ?? [];
  expect(data).toEqual([{ version_no: 1, version_set_id: null }, { version_no: 2, version_set_id: set!.id }]);
});
