import { createHash, randomBytes } from 'node:crypto';
import { createServer, type IncomingMessage } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, describe, expect, it } from 'vitest';
import { useBackend } from './fixture';

// A stand-in for the provider's token and user-info endpoints.
const seen: string[] = [];
let profile: Record<string, unknown> = { email: 'Social.User@Example.com', name: '소셜 사용자', email_verified: true };
const provider = createServer((request: IncomingMessage, response) => {
  let body = '';
  request.on('data', (chunk: Buffer) => (body += chunk.toString()));
  request.on('end', () => {
    seen.push(`${request.method} ${request.url} ${body}`);
    response.setHeader('content-type', 'application/json');
    if (request.url === '/token') {
      const form = new URLSearchParams(body);
      const ok = form.get('code') === 'provider-code' && form.get('client_secret') === 'shh';
      response.statusCode = ok ? 200 : 400;
      response.end(JSON.stringify(ok ? { access_token: 'provider-access' } : { error: 'invalid_grant' }));
    } else if (request.url === '/userinfo' && request.headers.authorization === 'Bearer provider-access') {
      response.end(JSON.stringify(profile));
    } else {
      response.statusCode = 404;
      response.end('{}');
    }
  });
});
await new Promise<void>((resolve) => provider.listen(0, '127.0.0.1', resolve));
const base = `http://127.0.0.1:${(provider.address() as AddressInfo).port}`;
afterAll(() => new Promise<void>((resolve) => provider.close(() => resolve())));

const backend = useBackend({
  args: [
    '--google-client-id',
    'client-1',
    '--google-client-secret',
    'shh',
    '--google-authorize-url',
    `${base}/authorize`,
    '--google-token-url',
    `${base}/token`,
    '--google-userinfo-url',
    `${base}/userinfo`,
  ],
});

describe('social sign-in with PKCE', () => {
  it('redirects to the provider, returns a code to the client and exchanges it with the verifier', async () => {
    const verifier = randomBytes(32).toString('base64url');
    const challenge = createHash('sha256').update(verifier).digest('base64url');
    const redirectTo = `${backend.url}/welcome`;
    const start = await fetch(
      `${backend.url}/auth/v1/authorize?provider=google&redirect_to=${encodeURIComponent(redirectTo)}` +
        `&code_challenge=${challenge}&code_challenge_method=s256`,
      { redirect: 'manual' },
    );
    expect(start.status).toBe(302);
    const toProvider = new URL(start.headers.get('location')!);
    expect(`${toProvider.origin}${toProvider.pathname}`).toBe(`${base}/authorize`);
    expect(toProvider.searchParams.get('client_id')).toBe('client-1');

    const back = await fetch(`${backend.url}/auth/v1/callback?code=provider-code&state=${encodeURIComponent(toProvider.searchParams.get('state')!)}`, {
      redirect: 'manual',
    });
    const toClient = new URL(back.headers.get('location')!);
    expect(`${toClient.origin}${toClient.pathname}`).toBe(redirectTo);
    const code = toClient.searchParams.get('code')!;

    const exchange = (codeVerifier: string) =>
      fetch(`${backend.url}/auth/v1/token?grant_type=pkce`, {
        method: 'POST',
        headers: { apikey: backend.publishableKey, 'content-type': 'application/json' },
        body: JSON.stringify({ auth_code: code, code_verifier: codeVerifier }),
      });
    expect((await exchange('wrong verifier')).status).toBe(403);
    const session = await (await exchange(verifier)).json();
    expect(session.user).toMatchObject({ email: 'social.user@example.com', user_metadata: { name: '소셜 사용자' } });
    expect((await exchange(verifier)).status).toBe(404);
    expect(seen.some((line) => line.startsWith('POST /token'))).toBe(true);
  });

  it('reaches an account only with an address the provider has verified', async () => {
    const owner = await backend.user('Owner');
    profile = { email: owner.email, name: 'Impostor', email_verified: false };
    try {
      const start = await fetch(
        `${backend.url}/auth/v1/authorize?provider=google&redirect_to=${encodeURIComponent(backend.url)}` + '&code_challenge=abc&code_challenge_method=plain',
        { redirect: 'manual' },
      );
      const state = new URL(start.headers.get('location')!).searchParams.get('state')!;
      const back = await fetch(`${backend.url}/auth/v1/callback?code=provider-code&state=${encodeURIComponent(state)}`, {
        redirect: 'manual',
      });
      const toClient = new URL(back.headers.get('location')!);
      expect(toClient.searchParams.get('code')).toBeNull();
      expect(toClient.searchParams.get('error_description')).toMatch(/not verified/);
    } finally {
      profile = { email: 'Social.User@Example.com', name: '소셜 사용자', email_verified: true };
    }
  });

  it('refuses a forged state and a foreign redirect', async () => {
    const forged = await fetch(`${backend.url}/auth/v1/callback?code=provider-code&state=made-up`, { redirect: 'manual' });
    expect(forged.status).toBe(400);
    const foreign = await fetch(
      `${backend.url}/auth/v1/authorize?provider=google&redirect_to=https://evil.example/&code_challenge=x&code_challenge_method=s256`,
    );
    expect(foreign.status).toBe(400);
  });
});
