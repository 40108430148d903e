// Projects and drawings for end-to-end tests: the sample PDF, a project made through the API, and
// the sample uploaded through the dialog.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import type { SupabaseClient } from '@supabase/supabase-js';
import type { Page } from '@playwright/test';
import { backendAs, signUp } from './accounts';
import { expect } from './fixtures';

export const SAMPLE = readFileSync(fileURLToPath(new URL('../../assets/samples/architectural-plan.pdf', import.meta.url)));
// The first PDF of a page compiles PDFium on a shared 2-core machine.
export const FIRST_LOAD = { timeout: 30_000 };

/** The sample PDF as a file for `setInputFiles`, under the given name. */
export const samplePdf = (name = 'A-101.pdf') => ({ name, mimeType: 'application/pdf', buffer: SAMPLE });

export async function createProject(client: SupabaseClient, name: string): Promise<string> {
  const created = await client.from('projects').insert({ name }).select('id').single();
  expect(created.error).toBeNull();
  return (created.data as { id: string }).id;
}

/**
 * Signs a new account up in the page, gives it a project through the API and opens that project.
 * Returns the account's client in Node.
 */
export async function openNewProject(page: Page, url: string, email: string, project: string, name?: string): Promise<SupabaseClient> {
  await signUp(page, url, email, name);
  const { client } = await backendAs(url, email);
  await createProject(client, project);
  await page.reload();
  await page.getByRole('button', { name: new RegExp(project) }).click();
  return client;
}

/** Adds an existing account to the project straight away, as the owner's client. */
export async function addMember(owner: SupabaseClient, project: string, userId: string, role: 'editor' | 'reviewer' | 'viewer') {
  const added = await owner.from('project_members').insert({ project_id: project, user_id: userId, role, status: 'active' });
  expect(added.error).toBeNull();
}

/**
 * Uploads the sample as A-101.pdf through the upload dialog of the open project. Once A-101 exists,
 * `newVersion` answers the dialog's question: the upload becomes its next version.
 */
export async function uploadSample(page: Page, { newVersion = false } = {}) {
  await page.getByRole('button', { name: '도면 업로드' }).click();
  const dialog = page.getByRole('dialog', { name: '도면 업로드' });
  await dialog.getByLabel('파일 선택').setInputFiles(samplePdf());
  await expect(dialog.getByText('A-101.pdf')).toBeVisible();
  await dialog.getByRole('button', { name: '도면 업로드' }).click();
  if (newVersion) await page.getByRole('alertdialog', { name: '이미 있는 도면입니다' }).getByRole('button', { name: '새 버전으로 올리기' }).click();
  await expect(dialog).toBeHidden();
}
