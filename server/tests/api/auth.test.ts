import { createHmac, randomUUID } from 'node:crypto';
import { createClient } from '@supabase/supabase-js';
import { describe, expect, it } from 'vitest';
import { confirmationLink, confirmSignUp } from '../../../client/test/harness/confirmSignUp';
import { mailsTo } from '../../../client/test/harness/mailOutbox';
import { clientOptions, useBackend } from './fixture';

const jwtSecret = 'test-jwt-secret-that-is-long-enough-0123456789';
const publishableKey = `sb_publishable_${'k'.repeat(31)}`;
const backend = useBackend({
  args: ['--signin-failures', '3', '--session-check-seconds', '1', '--refresh-reuse-grace-seconds', '1'],
  env: { VERIDRAFT_JWT_SECRET: jwtSecret, VERIDRAFT_PUBLISHABLE_KEY: publishableKey },
  confirmEmail: true,
});

const freshEmail = () => `c${randomUUID().slice(0, 12)}@example.com`;

function jwt(claims: Record<string, unknown>, secret = jwtSecret): string {
  const encode = (value: unknown) => Buffer.from(JSON.stringify(value)).toString('base64url');
  const body = `${encode({ alg: 'HS256', typ: 'JWT' })}.${encode(claims)}`;
  return `${body}.${createHmac('sha256', secret).update(body).digest('base64url')}`;
}

function outboxMail(dataDir: string, to: string): string {
  const mails = mailsTo(dataDir, to);
  if (mails.length === 0) throw new Error(`no mail to ${to}`);
  return mails[mails.length - 1]!;
}

describe('sessions', () => {
  it('signs up with metadata, signs in, refreshes with rotation and updates metadata', async () => {
    expect(publishableKey).toHaveLength(46);
    const user = await backend.user('Kim');
    const { data: fresh } = await user.client.auth.getUser();
    expect(fresh.user?.user_metadata.name).toBe('Kim');

    const client = backend.anon();
    const signIn = await client.auth.signInWithPassword({ email: user.email, password: user.password });
    expect(signIn.error).toBeNull();
    const session = signIn.data.session!;
    const claims = JSON.parse(Buffer.from(session.access_token.split('.')[1]!, 'base64url').toString());
    expect(claims).toMatchObject({ sub: user.id, role: 'authenticated', aud: 'authenticated', email: user.email });
    expect(claims.exp - claims.iat).toBe(3600);
    expect(claims.session_id).toBeTruthy();

    const refreshed = await client.auth.refreshSession();
    expect(refreshed.error).toBeNull();
    expect(refreshed.data.session!.refresh_token).not.toBe(session.refresh_token);

    const updated = await client.auth.updateUser({ data: { email_notifications: false } });
    expect(updated.error).toBeNull();
    expect(updated.data.user!.user_metadata).toMatchObject({ name: 'Kim', email_notifications: false });
  });

  it('revokes the whole token family when a spent refresh token is used again', async () => {
    const user = await backend.user();
    const signIn = await backend.anon().auth.signInWithPassword({ email: user.email, password: user.password });
    const first = signIn.data.session!.refresh_token;
    const refresh = (token: string) =>
      fetch(`${backend.url}/auth/v1/token?grant_type=refresh_token`, {
        method: 'POST',
        headers: { apikey: publishableKey, 'content-type': 'application/json' },
        body: JSON.stringify({ refresh_token: token }),
      });
    const second = (await (await refresh(first)).json()).refresh_token as string;
    // Past the grace in which a second refresh counts as the client's own race.
    await new Promise((resolve) => setTimeout(resolve, 1100));
    const reuse = await refresh(first);
    expect(reuse.status).toBe(400);
    expect((await reuse.json()).error_code).toBe('refresh_token_already_used');
    // The successor dies with the family.
    expect((await refresh(second)).status).toBe(400);
  });

  it('answers an unknown address and a wrong password alike, and rate-limits failed sign-ins', { timeout: 90_000 }, async () => {
    const user = await backend.user();
    const wrong = await backend.anon().auth.signInWithPassword({ email: user.email, password: 'not the password' });
    const unknown = await backend.anon().auth.signInWithPassword({ email: 'nobody@example.com', password: 'whatever1' });
    expect(wrong.error?.message).toBe('Invalid login credentials');
    expect(unknown.error?.message).toBe(wrong.error?.message);
    expect(wrong.error?.status).toBe(unknown.error?.status);

    let last = wrong;
    for (let i = 0; i < 3; i++) {
      last = await backend.anon().auth.signInWithPassword({ email: user.email, password: 'still wrong' });
    }
    expect(last.error?.status).toBe(429);
    // Even the right password waits out the window.
    const right = await backend.anon().auth.signInWithPassword({ email: user.email, password: user.password });
    expect(right.error?.status).toBe(429);
  });

  it('refuses short passwords; a sign-up of a taken address answers alike and mails its owner', async () => {
    const short = await backend.anon().auth.signUp({ email: freshEmail(), password: 'short' });
    expect(short.error?.message).toMatch(/at least 8 characters/);
    const user = await backend.user();
    const again = await backend.anon().auth.signUp({ email: user.email, password: 'another password' });
    expect(again.error).toBeNull();
    expect(again.data.session).toBeNull();
    expect(again.data.user?.id).not.toBe(user.id);
    expect(outboxMail(backend.server.dataDir, user.email)).toMatch(/already exists/);
    // The account keeps its own password.
    expect((await backend.anon().auth.signInWithPassword({ email: user.email, password: 'another password' })).error).toBeTruthy();
  });

  it('logs out every session with global scope; their access tokens stop working', async () => {
    const user = await backend.user();
    const other = backend.anon();
    const { data } = await other.auth.signInWithPassword({ email: user.email, password: user.password });
    const stale = data.session!.access_token;
    expect((await backend.rest('/rest/v1/projects', { token: stale })).status).toBe(200);
    expect((await user.client.auth.signOut({ scope: 'global' })).error).toBeNull();
    const { error } = await other.auth.getUser();
    expect(error).toBeTruthy();
    // REST asks the session table (remembered for a second here).
    await new Promise((resolve) => setTimeout(resolve, 1200));
    const refused = await backend.rest('/rest/v1/projects', { token: stale });
    expect(refused.status).toBe(401);
    expect((await refused.json()).code).toBe('session_not_found');
  });

  it('lets exactly one of two refreshes with the same token win', async () => {
    const user = await backend.user();
    const { data } = await backend.anon().auth.signInWithPassword({ email: user.email, password: user.password });
    const refresh = () =>
      fetch(`${backend.url}/auth/v1/token?grant_type=refresh_token`, {
        method: 'POST',
        headers: { apikey: publishableKey, 'content-type': 'application/json' },
        body: JSON.stringify({ refresh_token: data.session!.refresh_token }),
      });
    const answers = await Promise.all([refresh(), refresh(), refresh()]);
    const won = answers.filter((answer) => answer.status === 200);
    expect(won).toHaveLength(1);
    // The racing losers do not end the session: the winner's token still refreshes.
    const next = (await won[0]!.json()).refresh_token as string;
    const again = await fetch(`${backend.url}/auth/v1/token?grant_type=refresh_token`, {
      method: 'POST',
      headers: { apikey: publishableKey, 'content-type': 'application/json' },
      body: JSON.stringify({ refresh_token: next }),
    });
    expect(again.status).toBe(200);
  });
});

describe('password change', () => {
  it('needs the current password and ends every other session', async () => {
    const user = await backend.user();
    const elsewhere = backend.anon();
    await elsewhere.auth.signInWithPassword({ email: user.email, password: user.password });

    const bare = await user.client.auth.updateUser({ password: 'a new secret 1' });
    expect(bare.error?.message).toMatch(/current password/);
    const wrong = await user.client.auth.updateUser({ password: 'a new secret 1', current_password: 'not it at all' });
    expect(wrong.error?.message).toMatch(/current password is not correct/);
    const right = await user.client.auth.updateUser({ password: 'a new secret 1', current_password: user.password });
    expect(right.error).toBeNull();

    expect((await elsewhere.auth.getUser()).error).toBeTruthy();
    expect((await user.client.auth.getUser()).error).toBeNull();
    const signIn = await backend.anon().auth.signInWithPassword({ email: user.email, password: 'a new secret 1' });
    expect(signIn.error).toBeNull();
  });
});

describe('sign-up confirmation', () => {
  it('gives no session until the mailed link is opened; the link signs in', async () => {
    const settings = await (await fetch(`${backend.url}/auth/v1/settings`, { headers: { apikey: publishableKey } })).json();
    expect(settings.mailer_autoconfirm).toBe(false);
    const email = freshEmail();
    const client = backend.anon();
    const redirectTo = `${backend.url}/?token=invite-token`;
    const signUp = await client.auth.signUp({ email, password: 'first password', options: { emailRedirectTo: redirectTo, data: { name: 'Park' } } });
    expect(signUp.error).toBeNull();
    expect(signUp.data.session).toBeNull();
    expect(signUp.data.user).toMatchObject({ email, email_confirmed_at: null });

    const early = await backend.anon().auth.signInWithPassword({ email, password: 'first password' });
    expect(early.error?.message).toBe('Email not confirmed');

    const confirmed = await confirmSignUp(backend.server.dataDir, email);
    // The invitation waiting in the return address survives the round trip.
    expect(confirmed.returnTo).toBe(redirectTo);
    await client.auth.setSession(confirmed);
    const { data } = await client.auth.getUser();
    expect(data.user).toMatchObject({ email, user_metadata: { name: 'Park' } });
    expect(data.user?.email_confirmed_at).toBeTruthy();
    expect((await backend.anon().auth.signInWithPassword({ email, password: 'first password' })).error).toBeNull();
  });

  it('lets the link its owner opens decide the password, not whoever signed the address up first', async () => {
    const email = freshEmail();
    await backend.anon().auth.signUp({ email, password: 'squatter password' });
    const squatterLink = confirmationLink(backend.server.dataDir, email);
    await backend.anon().auth.signUp({ email, password: 'owner password' });
    await confirmSignUp(backend.server.dataDir, email);
    expect((await backend.anon().auth.signInWithPassword({ email, password: 'owner password' })).error).toBeNull();
    expect((await backend.anon().auth.signInWithPassword({ email, password: 'squatter password' })).error).toBeTruthy();
    // Once confirmed, the other pending link is worthless.
    const late = await fetch(squatterLink, { redirect: 'manual' });
    expect(late.headers.get('location')).toContain('error=access_denied');
  });

  it('serves the outbox as a mailbox page on loopback, linked from the client configuration', async () => {
    const email = freshEmail();
    await backend.anon().auth.signUp({ email, password: 'mailbox password' });
    const config = await (await fetch(`${backend.url}/client-config.json`)).json();
    expect(config.localMailbox).toBe(`${backend.url}/_mail`);
    const page = await fetch(config.localMailbox);
    expect(page.headers.get('content-security-policy')).toContain("default-src 'none'");
    const html = await page.text();
    expect(html).toContain(email);
    expect(html).toMatch(/<a href="http:\/\/[^"]+\/auth\/v1\/verify\?token=[^"]+type=signup/);
  });
});

describe('password recovery', () => {
  it('mails a link that returns a recovery session in the fragment; the new password works', async () => {
    const user = await backend.user();
    const client = backend.anon();
    const redirectTo = `${backend.url}/reset`;
    expect((await client.auth.resetPasswordForEmail(user.email, { redirectTo })).error).toBeNull();
    const mail = outboxMail(backend.server.dataDir, user.email);
    const link = /(http:\/\/\S+\/auth\/v1\/verify\S+)/.exec(mail)![1]!;
    const answer = await fetch(link, { redirect: 'manual' });
    expect(answer.status).toBe(303);
    const location = new URL(answer.headers.get('location')!);
    expect(`${location.origin}${location.pathname}`).toBe(redirectTo);
    const fragment = new URLSearchParams(location.hash.slice(1));
    expect(fragment.get('type')).toBe('recovery');

    await client.auth.setSession({
      access_token: fragment.get('access_token')!,
      refresh_token: fragment.get('refresh_token')!,
    });
    expect((await client.auth.updateUser({ password: 'brand new secret' })).error).toBeNull();
    const signIn = await backend.anon().auth.signInWithPassword({ email: user.email, password: 'brand new secret' });
    expect(signIn.error).toBeNull();
    // The link is spent.
    const reused = await fetch(link, { redirect: 'manual' });
    expect(reused.headers.get('location')).toContain('error=access_denied');
  });

  it('refuses a redirect to a foreign origin', async () => {
    const user = await backend.user();
    const { error } = await backend.anon().auth.resetPasswordForEmail(user.email, { redirectTo: 'https://evil.example/x' });
    expect(error?.message).toMatch(/redirect_to/);
  });
});

describe('tokens and keys', () => {
  const exp = () => Math.floor(Date.now() / 1000) + 600;
  const sub = randomUUID();
  const cases: Array<[string, () => string, string]> = [
    ['expired', () => jwt({ sub, role: 'authenticated', aud: 'authenticated', exp: 1000 }), 'PGRST303'],
    ['forged', () => jwt({ sub, role: 'authenticated', aud: 'authenticated', exp: exp() }, 'wrong secret'), 'PGRST301'],
    ['foreign audience', () => jwt({ sub, role: 'authenticated', aud: 'someone-else', exp: exp() }), 'PGRST303'],
    ['algorithm none', () => `${Buffer.from('{"alg":"none"}').toString('base64url')}.e30.`, 'PGRST301'],
  ];
  it.each(cases)('refuses an %s access token', async (_name, token, code) => {
    const response = await backend.rest('/rest/v1/projects', { token: token() });
    expect(response.status).toBe(401);
    expect((await response.json()).code).toBe(code);
  });

  it('refuses calls without a known API key, and serves the client its configuration', async () => {
    expect((await fetch(`${backend.url}/rest/v1/projects`)).status).toBe(401);
    const wrongKey = createClient(backend.url, `sb_publishable_${'x'.repeat(31)}`, clientOptions);
    expect((await wrongKey.from('projects').select()).error?.message).toBe('Invalid API key');
    const config = await fetch(`${backend.url}/client-config.json`);
    expect(config.headers.get('cache-control')).toBe('no-cache');
    expect(await config.json()).toEqual({ backendUrl: backend.url, publishableKey, localMailbox: `${backend.url}/_mail` });
    expect(backend.server.output()).toContain(`Publishable key: ${publishableKey}`);
    expect(backend.server.output()).not.toContain(jwtSecret);
  });

  it('reports social providers that are not configured', async () => {
    const response = await fetch(`${backend.url}/auth/v1/authorize?provider=kakao&redirect_to=${backend.url}`);
    expect(response.status).toBe(400);
    expect((await response.json()).msg).toMatch(/provider is not enabled/);
  });
});
