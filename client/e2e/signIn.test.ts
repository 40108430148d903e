// Sign-in, sign-up, password reset, the profile, feedback and error reports against a real server,
// which announces its address and publishable key to the client.
import type { Page } from '@playwright/test';
import { PASSWORD, field, signUp } from './accounts';
import { expect, test } from './fixtures';
import { linkIn, mailsTo } from '../test/harness/mailOutbox';

interface ClientConfig {
  backendUrl?: string;
  publishableKey?: string;
}

let config: ClientConfig = {};
let counter = 0;
const uniqueEmail = () => `user${Date.now()}-${counter++}@example.com`;

test.beforeAll(async ({ server }) => {
  const response = await fetch(`${server.url}/client-config.json`);
  config = (await response.json()) as ClientConfig;
  expect(config.publishableKey).toBeTruthy();
});

const submit = (page: Page) => page.locator('form button[type="submit"]');

async function logIn(page: Page, email: string, password: string) {
  await field(page, '이메일').fill(email);
  await field(page, '비밀번호').fill(password);
  await submit(page).click();
}

async function storedMetadata(page: Page): Promise<Record<string, unknown>> {
  return page.evaluate(() => {
    const key = Object.keys(localStorage).find((k) => k.startsWith('sb-') && k.includes('-auth-token'));
    const session = key ? (JSON.parse(localStorage.getItem(key) ?? '{}') as { user?: { user_metadata?: Record<string, unknown> } }) : {};
    return session.user?.user_metadata ?? {};
  });
}

test('sign-up sends the consents with the account, and refuses without the required ones', async ({ page, server }) => {
  const signUpRequests: string[] = [];
  page.on('request', (request) => {
    if (request.url().includes('/auth/v1/signup')) signUpRequests.push(request.url());
  });
  await page.goto(server.url);
  await page.getByRole('button', { name: '가입하기', exact: true }).first().click();
  await field(page, '이메일').fill(uniqueEmail());
  await field(page, '비밀번호').fill(PASSWORD);
  await field(page, '비밀번호 확인').fill(PASSWORD);
  await page.getByLabel('만 14세 이상이며 이용약관에 동의합니다').check();
  await submit(page).click();
  await expect(page.getByRole('alert')).toHaveText('필수 항목(이용약관·개인정보 수집·이용)에 동의해 주세요.');
  expect(signUpRequests).toEqual([]);

  await signUp(page, server.url, uniqueEmail());
  expect(signUpRequests).toHaveLength(1);
  expect(await storedMetadata(page)).toMatchObject({
    name: '김현장',
    agreed_terms: true,
    agreed_privacy: true,
    agreed_marketing: true,
    policy_version: '2026-06-08',
  });
});

test('log in, a wrong password message, and sign-out', async ({ page, server }) => {
  const email = uniqueEmail();
  await signUp(page, server.url, email);
  await page.getByRole('button', { name: '로그아웃' }).click();
  await expect(page.getByRole('heading', { name: '다시 오신 걸 환영합니다' })).toBeVisible();

  await logIn(page, email, 'wrong-password');
  await expect(page.getByRole('alert')).not.toBeEmpty();
  await expect(page.getByRole('heading', { name: '다시 오신 걸 환영합니다' })).toBeVisible();

  await logIn(page, email, PASSWORD);
  await expect(page.getByRole('heading', { name: '내 프로젝트' })).toBeVisible();
  await page.reload();
  await expect(page.getByRole('heading', { name: '내 프로젝트' })).toBeVisible();
});

test('an account without consents (first social sign-in) is asked for them before the shell', async ({ page, server }) => {
  const email = uniqueEmail();
  const key = config.publishableKey ?? '';
  const created = await fetch(`${server.url}/auth/v1/signup`, {
    method: 'POST',
    headers: { apikey: key, Authorization: `Bearer ${key}`, 'content-type': 'application/json' },
    body: JSON.stringify({ email, password: PASSWORD, data: { full_name: 'Social User' } }),
  });
  expect(created.ok).toBe(true);

  await page.goto(server.url);
  await logIn(page, email, PASSWORD);
  await expect(page.getByRole('heading', { name: '가입 전 동의가 필요합니다' })).toBeVisible();
  await page.getByRole('button', { name: '동의하고 계속하기' }).click();
  await expect(page.getByRole('alert')).toHaveText('필수 항목(이용약관·개인정보 수집·이용)에 동의해 주세요.');
  await page.getByLabel('만 14세 이상이며 이용약관에 동의합니다').check();
  await page.getByLabel('개인정보 수집·이용에 동의합니다').check();
  await page.getByRole('button', { name: '동의하고 계속하기' }).click();
  await expect(page.getByRole('heading', { name: '내 프로젝트' })).toBeVisible();
  expect(await storedMetadata(page)).toMatchObject({ agreed_terms: true, agreed_privacy: true, agreed_marketing: false });
});

test('a password reset mail leads to update mode, and the new password works', async ({ page, server }) => {
  const email = uniqueEmail();
  await signUp(page, server.url, email);
  await page.getByRole('button', { name: '로그아웃' }).click();
  await page.getByRole('button', { name: '비밀번호를 잊으셨나요?' }).click();
  await field(page, '이메일').fill(email);
  await submit(page).click();
  await expect(page.getByRole('heading', { name: '메일을 확인하세요' })).toBeVisible();
  await expect(page.getByText(email, { exact: true })).toBeVisible();

  await expect
    .poll(() =>
      mailsTo(server.dataDir, email)
        .map((m) => linkIn(m, (u) => /recover|verify|type=recovery/.test(u)))
        .find(Boolean),
    )
    .toBeTruthy();
  const link = mailsTo(server.dataDir, email)
    .map((m) => linkIn(m, (u) => /recover|verify|type=recovery/.test(u)))
    .filter(Boolean)
    .at(-1);
  await page.goto(link ?? '');
  await expect(page.getByRole('heading', { name: '새 비밀번호 설정' })).toBeVisible();
  await expect(field(page, '이메일')).toHaveCount(0);
  await expect(page.getByRole('button', { name: 'Google로 계속하기' })).toHaveCount(0);
  await field(page, '비밀번호').fill('new-password-2');
  await field(page, '비밀번호 확인').fill('new-password-2');
  await submit(page).click();
  await expect(page.getByRole('heading', { name: '비밀번호가 변경되었습니다' })).toBeVisible();
  await page.getByRole('button', { name: '대시보드로 이동' }).click();
  await expect(page.getByRole('heading', { name: '내 프로젝트' })).toBeVisible();

  await page.getByRole('button', { name: '로그아웃' }).click();
  await logIn(page, email, 'new-password-2');
  await expect(page.getByRole('heading', { name: '내 프로젝트' })).toBeVisible();
});

test('the profile saves the name and the e-mail notification switch', async ({ page, server }) => {
  await signUp(page, server.url, uniqueEmail(), '처음 이름');
  await page.getByRole('button', { name: '처음 이름' }).click();
  await expect(page.getByRole('heading', { name: '프로필 · 설정' })).toBeVisible();
  await field(page, '표시 이름').fill('  바뀐 이름  ');
  await page.getByRole('button', { name: '저장' }).click();
  await expect(page.getByRole('status').filter({ hasText: '저장됨' })).toBeVisible();
  const notifications = page.getByRole('switch', { name: /이메일 알림/ });
  await expect(notifications).toBeChecked();
  await notifications.uncheck();
  await expect(notifications).not.toBeChecked();
  await expect.poll(async () => (await storedMetadata(page)).email_notifications).toBe(false);

  await page.reload();
  await expect(page.getByRole('button', { name: '바뀐 이름' })).toBeVisible();
  await expect(field(page, '표시 이름')).toHaveValue('바뀐 이름');
  await expect(page.getByRole('switch', { name: /이메일 알림/ })).not.toBeChecked();
});

test('the help menu sends feedback, refusing an empty subject', async ({ page, server }) => {
  await signUp(page, server.url, uniqueEmail());
  await page.getByRole('button', { name: '도움말·의견' }).click();
  await page.getByRole('menuitem', { name: '의견 보내기' }).click();
  const dialog = page.getByRole('dialog', { name: '의견·기능 요청 보내기' });
  await expect(dialog.getByRole('combobox')).toHaveValue('feature');
  await dialog.getByRole('button', { name: '보내기' }).click();
  await expect(dialog.getByRole('alert')).toHaveText('제목을 입력해 주세요.');
  await dialog.getByPlaceholder('한 줄 요약').fill('  도면 비교 기능  ');
  await dialog.getByLabel('내용').fill('버전 비교를 더 빠르게');
  await dialog.getByRole('button', { name: '보내기' }).click();
  await expect(page.getByRole('dialog', { name: '감사합니다!' })).toContainText('의견이 전달되었습니다. 검토 후 반영하겠습니다.');
  await page.getByRole('dialog', { name: '감사합니다!' }).getByRole('button', { name: '닫기' }).click();

  await page.getByRole('button', { name: '도움말·의견' }).click();
  await expect(page.getByRole('menu')).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(page.getByRole('menu')).toHaveCount(0);
});

test('errors on a link page are reported to error-ingest without the link token', async ({ page, server }) => {
  const sent: string[] = [];
  page.on('request', (request) => {
    if (request.url().endsWith('/functions/v1/error-ingest')) sent.push(request.postData() ?? '');
  });
  const answered = page.waitForResponse((response) => response.url().endsWith('/functions/v1/error-ingest'));
  await page.goto(`${server.url}/share/SECRET-LINK-TOKEN?token=SECRET-QUERY`);
  await page.evaluate(() => {
    console.error('share viewer failed');
    console.error('share viewer failed');
  });
  expect((await answered).ok()).toBe(true);
  expect(sent).toHaveLength(1);
  const batch = JSON.parse(sent[0] ?? '{}') as { events: { message: string; url: string; route: string }[]; session_id: string };
  expect(batch.events).toEqual([expect.objectContaining({ message: 'share viewer failed', route: '/share/[redacted]?token=', level: 'error' })]);
  expect(sent[0]).not.toContain('SECRET');
  expect(batch.session_id).toMatch(/^[0-9a-f-]{36}$/);
});

test('the dashboard lists the user’s projects, and a project link opened signed out continues there after log-in', async ({ page, server }) => {
  const email = uniqueEmail();
  await signUp(page, server.url, email);
  const token = await page.evaluate(() => {
    const key = Object.keys(localStorage).find((k) => k.startsWith('sb-') && k.includes('-auth-token'));
    return (JSON.parse(localStorage.getItem(key ?? '') ?? '{}') as { access_token?: string }).access_token ?? '';
  });
  const key = config.publishableKey ?? '';
  const created = await fetch(`${server.url}/rest/v1/projects`, {
    method: 'POST',
    headers: { apikey: key, Authorization: `Bearer ${token}`, 'content-type': 'application/json', Prefer: 'return=representation' },
    body: JSON.stringify({ name: '청주 물류센터', code: 'CJ-01', site: '충북 청주시' }),
  });
  expect(created.status).toBe(201);
  const [project] = (await created.json()) as { id: string }[];

  await page.reload();
  const card = page.getByRole('list', { name: '내 프로젝트' }).getByRole('button', { name: /청주 물류센터/ });
  await expect(card).toContainText('CJ-01 · 충북 청주시');
  await expect(card).toContainText('소유자');

  await page.getByRole('button', { name: '로그아웃' }).click();
  // The sign-out finishes (session gone) before the link is opened.
  await expect(page.getByRole('heading', { name: '다시 오신 걸 환영합니다' })).toBeVisible();
  await page.goto(`${server.url}/projects/${project?.id}`);
  await expect(page.getByRole('heading', { name: '다시 오신 걸 환영합니다' })).toBeVisible();
  await logIn(page, email, PASSWORD);
  await expect(page.getByRole('heading', { name: '청주 물류센터' })).toBeVisible();
  await expect(page).toHaveURL(`${server.url}/projects/${project?.id}`);
});
