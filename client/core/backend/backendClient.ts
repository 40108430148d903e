// The one backend client of the process, created at start-up when the backend is configured.
import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import { storage } from '../prefs/preferencesStore';
import { isBackendConfigured, type BackendSettings } from './backendSettings';
import { authStorageKey, createOAuthClient, type SocialAuthClient } from './oauthClient';

let client: SupabaseClient | null = null;
let settingsInUse: BackendSettings | null = null;
let socialClient: SocialAuthClient | null = null;
let recoveryVisit = false;
let oauthReturnError: string | null = null;

const RECOVERY_HASH = /(?:^|[#&?])type=recovery(?:&|$)/;

export function isRecoveryHash(hash: string): boolean {
  return RECOVERY_HASH.test(hash);
}

/**
 * Creates the client. The address is checked for a recovery visit first, because the client consumes
 * the session it finds in the address.
 */
export function initBackend(settings: BackendSettings, hash: string, search = ''): SupabaseClient | null {
  recoveryVisit = isRecoveryHash(hash);
  oauthReturnError = returnedError(hash, search);
  if (!isBackendConfigured(settings)) return null;
  const sessionStore = storage();
  settingsInUse = settings;
  socialClient = null;
  client = createClient(settings.url, settings.publishableKey, {
    auth: {
      storageKey: authStorageKey(settings.url),
      persistSession: true,
      autoRefreshToken: true,
      detectSessionInUrl: true,
      // The session lives in the preferences store, where the last sign-out fallback can remove it.
      ...(sessionStore ? { storage: sessionStore } : {}),
    },
  });
  return client;
}

/** The auth client of social sign-in (PKCE), created when first needed; null in demo mode. */
export function oauthClient(): SocialAuthClient | null {
  if (!settingsInUse || !client) return null;
  socialClient ??= createOAuthClient(settingsInUse, storage());
  return socialClient;
}

/** The backend client, or null in demo mode. */
export function backend(): SupabaseClient | null {
  return client;
}

/** The settings the backend client was created with (null when none is configured). */
export function backendSettingsInUse(): BackendSettings | null {
  return settingsInUse;
}

export function wasRecoveryVisit(): boolean {
  return recoveryVisit;
}

/** The error a sign-in redirect came back with ("error_description" in the query or fragment). */
export function returnedError(hash: string, search: string): string | null {
  for (const part of [search, hash]) {
    const params = new URLSearchParams(part.replace(/^[#?]/, ''));
    const description = params.get('error_description') ?? params.get('error');
    if (description) return description;
  }
  return null;
}

export function signInReturnError(): string | null {
  return oauthReturnError;
}

/** The server's message of a failed call, or `fallback`. */
export function errorMessage(error: unknown, fallback: string): string {
  if (error && typeof error === 'object' && 'message' in error) {
    const message = (error as { message: unknown }).message;
    if (typeof message === 'string' && message.trim()) return message;
  }
  return fallback;
}
