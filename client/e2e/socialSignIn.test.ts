// Social sign-in end to end: the server runs the PKCE code flow against a stand-in provider on
// loopback, and a first social sign-in must give the required consents before entering the shell.
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { startServer, type RunningServer } from '../test/harness/server';
import { expect, test } from './fixtures';

let provider: Server;
let backend: RunningServer;

function startProvider(): Promise<string> {
  provider = createServer((request, response) => {
    const url = new URL(request.url ?? '/', 'http://provider');
    if (url.pathname === '/authorize') {
      const back = new URL(url.searchParams.get('redirect_uri') ?? '');
      back.searchParams.set('code', 'provider-code');
      back.searchParams.set('state', url.searchParams.get('state') ?? '');
      response.writeHead(302, { location: back.href }).end();
    } else if (url.pathname === '/token') {
      response.writeHead(200, { 'content-type': 'application/json' }).end(JSON.stringify({ access_token: 'provider-token' }));
    } else if (url.pathname === '/userinfo') {
      response
        .writeHead(200, { 'content-type': 'application/json' })
        .end(JSON.stringify({ email: 'social@example.com', name: '소셜 사용자', email_verified: true }));
    } else {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve) => provider.listen(0, '127.0.0.1', () => resolve(`http://127.0.0.1:${(provider.address() as AddressInfo).port}`)));
}

test.beforeAll(async () => {
  const origin = await startProvider();
  backend = await startServer({
    args: [
      '--google-client-id',
      'test-client',
      '--google-client-secret',
      'test-secret',
      '--google-authorize-url',
      `${origin}/authorize`,
      '--google-token-url',
      `${origin}/token`,
      '--google-userinfo-url',
      `${origin}/userinfo`,
    ],
  });
});

test.afterAll(async () => {
  await backend?.stop();
  provider?.close();
});

test('a first Google sign-in asks for the required consents, stores them and enters the shell', async ({ page }) => {
  await page.goto(backend.url);
  await page.getByRole('button', { name: 'Google로 계속하기' }).click();
  await expect(page.getByRole('heading', { name: '가입 전 동의가 필요합니다' })).toBeVisible();
  expect(new URL(page.url()).searchParams.has('code')).toBe(false);
  await page.getByLabel('만 14세 이상이며 이용약관에 동의합니다').check();
  await page.getByLabel('개인정보 수집·이용에 동의합니다').check();
  await page.getByRole('button', { name: '동의하고 계속하기' }).click();
  await expect(page.getByRole('heading', { name: '내 프로젝트' })).toBeVisible();
  await expect(page.getByRole('button', { name: '소셜 사용자' })).toBeVisible();

  // The consents are kept: signing in again goes straight to the shell.
  await page.getByRole('button', { name: '로그아웃' }).click();
  await page.getByRole('button', { name: 'Google로 계속하기' }).click();
  await expect(page.getByRole('heading', { name: '내 프로젝트' })).toBeVisible();
});

test('a provider the server has not enabled answers the not-yet-available message', async ({ page }) => {
  await page.goto(backend.url);
  await page.getByRole('button', { name: '카카오로 계속하기' }).click();
  await expect(page.getByRole('alert')).toHaveText('아직 준비 중입니다 — 소셜 로그인 제공자 설정이 완료되면 사용할 수 있어요.');
  await expect(page).toHaveURL(`${backend.url}/`);
});
