// Account operations over the backend client. Each answers with an error text instead of failing.
import { isAuthApiError, type AuthChangeEvent, type Session } from '@supabase/supabase-js';
import { consentMetadata, type ConsentRecord } from '../auth/consent';
import { translate } from '../i18n/i18n';
import { keysMatching, readText, removeKey } from '../prefs/preferencesStore';
import { PENDING_INVITE_KEY, PENDING_INVITE_SHEET_KEY, type ShellUser } from '../prefs/shellPrefs';
import { toShellUser } from './authUser';
import { backend, errorMessage, oauthClient } from './backendClient';

export interface UserResult {
  user: ShellUser | null;
  error: string | null;
}

export interface SignUpResult extends UserResult {
  /** The server mailed a confirmation link and gave no session: the account waits for it. */
  confirmationSent: boolean;
}

export type OAuthProvider = 'google' | 'kakao';

const NOT_CONFIGURED = translate('ko', 'backend.notConfigured');
const AUTH_FAILED = translate('ko', 'auth.failed');
const SERVER_FAILED = translate('ko', 'auth.serverFailed');

/**
 * The text of a failed account call. A server error (5xx) reaches supabase-js without its body, so
 * its message would read "{}": it gets a text of its own.
 */
function authError(error: unknown): string {
  if (error && typeof error === 'object' && (error as { name?: unknown }).name === 'AuthRetryableFetchError') {
    const message = errorMessage(error, '');
    return message && message !== '{}' ? message : SERVER_FAILED;
  }
  return errorMessage(error, AUTH_FAILED);
}
const PROVIDER_NOT_READY = /not enabled|unsupported provider|provider is not/i;

function ownOrigin(): string {
  return window.location.origin;
}

/**
 * Where the confirmation link returns: the client's origin, carrying the invitation waiting for this
 * sign-up (if any), so that it is accepted even when the mail is opened in another browser.
 */
export function confirmationReturn(origin: string, invite: { token: string; sheetId: string | null } | null): string {
  if (!invite) return origin;
  const url = new URL('/', origin);
  url.searchParams.set('token', invite.token);
  if (invite.sheetId) url.searchParams.set('sheet', invite.sheetId);
  return url.href;
}

export async function authSignUp(email: string, password: string, name: string, consent: ConsentRecord): Promise<SignUpResult> {
  const client = backend();
  if (!client) return { user: null, error: NOT_CONFIGURED, confirmationSent: false };
  try {
    const invite = readText(PENDING_INVITE_KEY);
    const returnTo = confirmationReturn(ownOrigin(), invite ? { token: invite, sheetId: readText(PENDING_INVITE_SHEET_KEY) || null } : null);
    const { data, error } = await client.auth.signUp({
      email,
      password,
      options: { data: { name, ...consentMetadata(consent) }, emailRedirectTo: returnTo },
    });
    if (error) return { user: null, error: authError(error), confirmationSent: false };
    const token = data.session?.access_token;
    if (token) {
      // A welcome mail is a courtesy: its failure must not fail the sign-up.
      client.functions.invoke('send-welcome-email', { headers: { Authorization: `Bearer ${token}` }, body: {} }).catch(() => undefined);
    }
    return { user: data.user ? toShellUser(data.user) : null, error: null, confirmationSent: !data.session && !!data.user };
  } catch (error) {
    return { user: null, error: errorMessage(error, AUTH_FAILED), confirmationSent: false };
  }
}

export async function authSignIn(email: string, password: string): Promise<UserResult> {
  const client = backend();
  if (!client) return { user: null, error: NOT_CONFIGURED };
  try {
    const { data, error } = await client.auth.signInWithPassword({ email, password });
    if (error) return { user: null, error: authError(error) };
    return { user: data.user ? toShellUser(data.user) : null, error: null };
  } catch (error) {
    return { user: null, error: errorMessage(error, AUTH_FAILED) };
  }
}

/** The message shown for an OAuth failure: a provider the server has not enabled gets its own text. */
export function oauthErrorText(message: string): string {
  return PROVIDER_NOT_READY.test(message) ? translate('ko', 'auth.socialNotReady') : message;
}

function messageOfBody(body: string): string {
  try {
    const parsed = JSON.parse(body) as Record<string, unknown>;
    for (const field of ['msg', 'message', 'error_description', 'error']) {
      const value = parsed[field];
      if (typeof value === 'string' && value) return value;
    }
  } catch {
    // Not JSON: the text itself.
  }
  return body.trim() || AUTH_FAILED;
}

export async function authSignInOAuth(provider: OAuthProvider): Promise<{ error: string | null }> {
  const social = oauthClient();
  if (!social) return { error: NOT_CONFIGURED };
  try {
    const { data, error } = await social.signInWithOAuth({
      provider,
      options: { redirectTo: ownOrigin(), skipBrowserRedirect: true },
    });
    if (error || !data.url) return { error: oauthErrorText(errorMessage(error, AUTH_FAILED)) };
    // Ask first so a provider the server refuses gives a message here rather than an error page.
    const probe = await fetch(data.url, { redirect: 'manual' }).catch(() => null);
    if (probe && probe.status >= 400) return { error: oauthErrorText(messageOfBody(await probe.text())) };
    window.location.assign(data.url);
    return { error: null };
  } catch (error) {
    return { error: oauthErrorText(errorMessage(error, AUTH_FAILED)) };
  }
}

/**
 * Finishes a social sign-in that came back with a code: exchanges it for the session (stored where the
 * main client finds it). Answers the error text, or null.
 */
export async function completeOAuthReturn(code: string): Promise<string | null> {
  const social = oauthClient();
  if (!social) return NOT_CONFIGURED;
  try {
    const { error } = await social.exchangeCodeForSession(code);
    return error ? oauthErrorText(errorMessage(error, AUTH_FAILED)) : null;
  } catch (error) {
    return oauthErrorText(errorMessage(error, AUTH_FAILED));
  }
}

export async function authReset(email: string): Promise<{ error: string | null }> {
  const client = backend();
  if (!client) return { error: NOT_CONFIGURED };
  try {
    const { error } = await client.auth.resetPasswordForEmail(email, { redirectTo: ownOrigin() });
    return { error: error ? authError(error) : null };
  } catch (error) {
    return { error: errorMessage(error, AUTH_FAILED) };
  }
}

async function updateUser(attributes: { password?: string; data?: Record<string, unknown> }): Promise<UserResult & { metadata: Record<string, unknown> }> {
  const client = backend();
  if (!client) return { user: null, metadata: {}, error: NOT_CONFIGURED };
  try {
    const { data, error } = await client.auth.updateUser(attributes);
    if (error || !data.user) return { user: null, metadata: {}, error: error ? authError(error) : AUTH_FAILED };
    return { user: toShellUser(data.user), metadata: (data.user.user_metadata ?? {}) as Record<string, unknown>, error: null };
  } catch (error) {
    return { user: null, metadata: {}, error: errorMessage(error, AUTH_FAILED) };
  }
}

export async function authUpdatePassword(password: string): Promise<UserResult> {
  const { user, error } = await updateUser({ password });
  return { user, error };
}

export async function authUpdateName(name: string): Promise<UserResult> {
  const { user, error } = await updateUser({ data: { name } });
  return { user, error };
}

export async function authUpdateMetadata(fields: Record<string, unknown>): Promise<{ metadata: Record<string, unknown>; error: string | null }> {
  const { metadata, error } = await updateUser({ data: fields });
  return { metadata, error };
}

/** The session user's metadata; empty without a session. */
export async function authUserMetadata(): Promise<Record<string, unknown>> {
  const client = backend();
  if (!client) return {};
  try {
    const { data } = await client.auth.getSession();
    return (data.session?.user.user_metadata ?? {}) as Record<string, unknown>;
  } catch {
    return {};
  }
}

/**
 * The signed-in user. The stored session is asked of the server: a session that ended elsewhere
 * (signed out everywhere, password changed) ends here too. Offline, the stored session stands.
 */
export async function authCurrentUser(): Promise<ShellUser | null> {
  const client = backend();
  if (!client) return null;
  try {
    const { data } = await client.auth.getSession();
    if (!data.session?.user) return null;
    const checked = await client.auth.getUser();
    if (checked.error && isAuthApiError(checked.error) && (checked.error.status === 401 || checked.error.status === 403)) {
      await client.auth.signOut({ scope: 'local' });
      return null;
    }
    return toShellUser(checked.data.user ?? data.session.user);
  } catch {
    return null;
  }
}

export function onAuthChange(listener: (user: ShellUser | null) => void): () => void {
  return onAuthEvent((_event, session) => listener(session?.user ? toShellUser(session.user) : null));
}

export function onPasswordRecovery(listener: () => void): () => void {
  return onAuthEvent((event) => {
    if (event === 'PASSWORD_RECOVERY') listener();
  });
}

function onAuthEvent(listener: (event: AuthChangeEvent, session: Session | null) => void): () => void {
  const client = backend();
  if (!client) return () => {};
  const { data } = client.auth.onAuthStateChange((event, session) => {
    // Deferred: the client must not be called back into from inside its own notification.
    setTimeout(() => listener(event, session), 0);
  });
  return () => data.subscription.unsubscribe();
}

/** Signs out; falls back to the local session, then to removing the stored tokens. Never fails. */
export async function authSignOut(): Promise<void> {
  const client = backend();
  if (!client) return;
  try {
    const { error } = await client.auth.signOut();
    if (!error) return;
  } catch {
    // Fall through to the local sign-out.
  }
  try {
    const { error } = await client.auth.signOut({ scope: 'local' });
    if (!error) return;
  } catch {
    // Fall through to removing the stored tokens.
  }
  for (const key of keysMatching((k) => k.startsWith('sb-') && k.includes('-auth-token'))) removeKey(key);
}
