// Accounts for end-to-end tests: sign-up through the form in the browser, and supabase-js clients
// in Node talking to the same server.
import ws from 'ws';
import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import type { Page } from '@playwright/test';
import { expect } from './fixtures';

type Transport = NonNullable<NonNullable<Parameters<typeof createClient>[2]>['realtime']>['transport'];

export const PASSWORD = 'correct-horse-1';

export const field = (page: Page, label: string) => page.getByLabel(label, { exact: true });

/** Fills and sends the sign-up form on the sign-in view the page shows now. */
export async function fillSignUp(page: Page, email: string, name: string) {
  await page.getByRole('button', { name: '가입하기', exact: true }).first().click();
  await field(page, '이름').fill(name);
  await field(page, '이메일').fill(email);
  await field(page, '비밀번호').fill(PASSWORD);
  await field(page, '비밀번호 확인').fill(PASSWORD);
  await page.getByLabel('전체 동의').check();
  await page.locator('form button[type="submit"]').click();
}

/** Opens the app, signs up a new account and waits for the dashboard. */
export async function signUp(page: Page, url: string, email: string, name = '김현장') {
  await page.goto(url);
  await fillSignUp(page, email, name);
  await expect(page.getByRole('heading', { name: '내 프로젝트' })).toBeVisible();
}

/** A supabase-js client in Node with no session, using the key the server announces. */
export async function anonymousBackend(url: string): Promise<SupabaseClient> {
  const config = (await (await fetch(`${url}/client-config.json`)).json()) as { publishableKey: string };
  return createClient(url, config.publishableKey, {
    auth: { persistSession: false, autoRefreshToken: false },
    // Node 20 has no WebSocket of its own.
    realtime: { transport: ws as unknown as Transport },
  });
}

/** A supabase-js client in Node signed in as an existing account, with that account's id. */
export async function backendAs(url: string, email: string): Promise<{ client: SupabaseClient; id: string }> {
  const client = await anonymousBackend(url);
  const { data, error } = await client.auth.signInWithPassword({ email, password: PASSWORD });
  expect(error).toBeNull();
  return { client, id: data.user!.id };
}
