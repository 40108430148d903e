// The account operations through the real supabase-js client, against a small stand-in for the
// server's auth endpoints (the browser tests cover the real server).
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MemoryStorage } from '../../test/memoryStorage';
import { consentRecord } from '../auth/consent';
import {
  authCurrentUser,
  authSignIn,
  authSignInOAuth,
  authSignOut,
  authSignUp,
  authUpdateMetadata,
  authUserMetadata,
  completeOAuthReturn,
} from './authService';
import { initBackend } from './backendClient';

const ORIGIN = 'https://app.example';

interface Account {
  id: string;
  email: string;
  password: string;
  user_metadata: Record<string, unknown>;
}

function json(body: unknown, status = 200): Response {
  return new Response(JSON.stringify(body), { status, headers: { 'content-type': 'application/json' } });
}

function fakeAuthServer() {
  const accounts = new Map<string, Account>();
  const calls: { path: string; authorization: string | null; body: unknown }[] = [];
  let logoutFails = false;
  let confirming = false;
  let offline = false;
  const userJson = (a: Account) => ({
    id: a.id,
    email: a.email,
    aud: 'authenticated',
    app_metadata: {},
    user_metadata: a.user_metadata,
    created_at: '2026-01-01T00:00:00Z',
  });
  const session = (a: Account) => ({
    access_token: `at-${a.id}`,
    refresh_token: `rt-${a.id}`,
    token_type: 'bearer',
    expires_in: 3600,
    expires_at: Math.floor(Date.now() / 1000) + 3600,
    user: userJson(a),
  });
  const byToken = (authorization: string | null) => [...accounts.values()].find((a) => authorization === `Bearer at-${a.id}`);

  const fetchStub = async (input: RequestInfo | URL, init?: RequestInit): Promise<Response> => {
    if (offline) throw new TypeError('fetch failed');
    const url = new URL(input instanceof Request ? input.url : String(input));
    const headers = new Headers(init?.headers ?? (input instanceof Request ? input.headers : undefined));
    const body: unknown = typeof init?.body === 'string' ? JSON.parse(init.body) : undefined;
    const authorization = headers.get('authorization');
    calls.push({ path: url.pathname + url.search, authorization, body });
    const b = (body ?? {}) as Record<string, unknown>;
    switch (url.pathname) {
      case '/auth/v1/signup': {
        const account: Account = {
          id: `u${accounts.size + 1}`,
          email: String(b.email),
          password: String(b.password),
          user_metadata: (b.data ?? {}) as Record<string, unknown>,
        };
        accounts.set(account.email, account);
        // A server that confirms addresses answers with the user alone.
        return json(confirming ? userJson(account) : session(account));
      }
      case '/auth/v1/token': {
        if (url.searchParams.get('grant_type') === 'pkce') {
          const account = [...accounts.values()][0];
          if (b.auth_code !== 'good-code' || !b.code_verifier || !account) return json({ code: 400, msg: 'invalid flow state' }, 400);
          return json(session(account));
        }
        const account = accounts.get(String(b.email));
        if (!account || account.password !== b.password) return json({ code: 400, error_code: 'invalid_credentials', msg: 'Invalid login credentials' }, 400);
        return json(session(account));
      }
      case '/auth/v1/user': {
        const account = byToken(authorization);
        if (!account) return json({ code: 401, msg: 'not signed in' }, 401);
        if (init?.method === 'PUT') Object.assign(account.user_metadata, (b.data ?? {}) as Record<string, unknown>);
        return json(userJson(account));
      }
      case '/auth/v1/logout':
        return logoutFails ? json({ code: 500, msg: 'database unavailable' }, 500) : new Response(null, { status: 204 });
      case '/auth/v1/authorize':
        if (url.searchParams.get('provider') === 'kakao')
          return json({ code: 400, error_code: 'validation_failed', msg: 'Unsupported provider: provider is not enabled' }, 400);
        if (!url.searchParams.get('code_challenge')) return json({ code: 400, msg: 'PKCE code_challenge and code_challenge_method required' }, 400);
        return new Response(null, { status: 302, headers: { location: 'https://accounts.example/consent' } });
      case '/functions/v1/send-welcome-email':
        return json({ ok: true });
      default:
        return json({ message: 'not found' }, 404);
    }
  };
  return {
    fetchStub,
    calls,
    accounts,
    failLogout: () => (logoutFails = true),
    confirmAddresses: () => (confirming = true),
    failNetwork: (on: boolean) => (offline = on),
  };
}

let server: ReturnType<typeof fakeAuthServer>;
let storage: MemoryStorage;
const assign = vi.fn();

beforeEach(() => {
  server = fakeAuthServer();
  storage = new MemoryStorage();
  vi.stubGlobal('fetch', server.fetchStub);
  vi.stubGlobal('localStorage', storage);
  vi.stubGlobal('window', { location: { origin: ORIGIN, assign }, localStorage: storage });
  // Node 20 has no WebSocket; the realtime part of the client is never connected here.
  vi.stubGlobal('WebSocket', class {});
  initBackend({ url: ORIGIN, publishableKey: 'sb_publishable_test' }, '');
});
afterEach(() => {
  vi.unstubAllGlobals();
  assign.mockReset();
});

const tokenKeys = () => Array.from({ length: storage.length }, (_, i) => storage.key(i)).filter((k) => k?.startsWith('sb-') && k.includes('-auth-token'));
const consent = consentRecord({ terms: true, privacy: true, marketing: false }, new Date('2026-06-10T01:02:03Z'));

describe('account operations', () => {
  it('signs up with the name and consents in the metadata and sends the welcome mail with the new token', async () => {
    const result = await authSignUp('kim@example.com', 'pw-12345678', '김현장', consent);
    expect(result).toEqual({ user: { id: 'u1', name: '김현장', email: 'kim@example.com' }, error: null, confirmationSent: false });
    const signUp = server.calls.find((c) => c.path.startsWith('/auth/v1/signup'));
    expect(signUp?.body).toMatchObject({
      email: 'kim@example.com',
      data: {
        name: '김현장',
        agreed_terms: true,
        agreed_privacy: true,
        agreed_marketing: false,
        consent_at: '2026-06-10T01:02:03.000Z',
        policy_version: '2026-06-08',
      },
    });
    expect(signUp?.path).toContain(`redirect_to=${encodeURIComponent(ORIGIN)}`);
    await vi.waitFor(() => expect(server.calls.find((c) => c.path === '/functions/v1/send-welcome-email')?.authorization).toBe('Bearer at-u1'));
  });

  it('reports a mailed confirmation when no session comes back; its link returns with the waiting invitation', async () => {
    server.confirmAddresses();
    storage.setItem('veridraft.pendingInvite', 'invite-token');
    storage.setItem('veridraft.pendingInviteSheet', 'sheet-1');
    const result = await authSignUp('lee@example.com', 'pw-12345678', '이감리', consent);
    expect(result).toMatchObject({ user: { id: 'u1', email: 'lee@example.com' }, error: null, confirmationSent: true });
    expect(await authCurrentUser()).toBeNull();
    const signUp = server.calls.find((c) => c.path.startsWith('/auth/v1/signup'));
    const returnTo = new URL(new URL(signUp!.path, ORIGIN).searchParams.get('redirect_to')!);
    expect(returnTo.origin).toBe(ORIGIN);
    expect(Object.fromEntries(returnTo.searchParams)).toEqual({ token: 'invite-token', sheet: 'sheet-1' });
    expect(server.calls.some((c) => c.path === '/functions/v1/send-welcome-email')).toBe(false);
  });

  it('ends a stored session the server says has ended, but keeps it when the server cannot be reached', async () => {
    await authSignUp('kim@example.com', 'pw-12345678', 'Kim', consent);
    expect(await authCurrentUser()).toMatchObject({ id: 'u1' });
    server.failNetwork(true);
    expect(await authCurrentUser()).toMatchObject({ id: 'u1' });
    server.failNetwork(false);
    server.accounts.clear(); // signed out everywhere else: the token names no session
    expect(await authCurrentUser()).toBeNull();
    expect(tokenKeys()).toEqual([]);
  });

  it('answers a wrong password with the server message', async () => {
    await authSignUp('kim@example.com', 'right-password', '', consent);
    expect(await authSignIn('kim@example.com', 'wrong')).toEqual({ user: null, error: 'Invalid login credentials' });
    expect((await authSignIn('kim@example.com', 'right-password')).user?.name).toBe('kim');
  });

  it('updates metadata and reads it back from the session', async () => {
    await authSignUp('kim@example.com', 'pw', 'Kim', consent);
    expect((await authUpdateMetadata({ email_notifications: false })).error).toBeNull();
    expect(await authUserMetadata()).toMatchObject({ name: 'Kim', email_notifications: false });
  });

  it('turns a provider the server has not enabled into the not-yet-available message, and redirects otherwise', async () => {
    expect(await authSignInOAuth('kakao')).toEqual({ error: '아직 준비 중입니다 — 소셜 로그인 제공자 설정이 완료되면 사용할 수 있어요.' });
    expect(assign).not.toHaveBeenCalled();
    expect(await authSignInOAuth('google')).toEqual({ error: null });
    expect(assign).toHaveBeenCalledWith(expect.stringContaining('/auth/v1/authorize?provider=google'));
  });

  it('finishes a social sign-in with the PKCE code, giving the main client the session', async () => {
    server.accounts.set('s@example.com', { id: 'u9', email: 's@example.com', password: '', user_metadata: { full_name: 'Social Kim' } });
    await authSignInOAuth('google');
    expect(await completeOAuthReturn('bad-code')).toBe('invalid flow state');
    await authSignInOAuth('google');
    expect(await completeOAuthReturn('good-code')).toBeNull();
    expect(await authCurrentUser()).toEqual({ id: 'u9', name: 'Social Kim', email: 's@example.com' });
  });

  it('signs out of the local session when the server sign-out fails', async () => {
    await authSignUp('kim@example.com', 'pw', 'Kim', consent);
    expect(await authUserMetadata()).toMatchObject({ name: 'Kim' });
    expect(tokenKeys()).toHaveLength(1);
    // Both the global and the local sign-out ask the server; only removing the stored token is left.
    server.failLogout();
    await authSignOut();
    expect(server.calls.some((c) => c.path.startsWith('/auth/v1/logout'))).toBe(true);
    expect(tokenKeys()).toEqual([]);
    expect(await authUserMetadata()).toEqual({});
  });
});
