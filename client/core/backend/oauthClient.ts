// Social sign-in runs the PKCE code flow the server requires, while e-mail links (password recovery)
// come back with the session in the fragment. One auth client cannot do both, so social sign-in has
// its own, sharing the session store of the main client: a session it obtains is the main client's.
import { AuthClient } from '@supabase/supabase-js';
import type { BackendSettings } from './backendSettings';

export type SocialAuthClient = InstanceType<typeof AuthClient>;

/** The key the session is stored under, the same for both clients. */
export function authStorageKey(backendUrl: string): string {
  return `sb-${new URL(backendUrl).hostname.split('.')[0]}-auth-token`;
}

export function createOAuthClient(settings: BackendSettings, store: Storage | null): SocialAuthClient {
  return new AuthClient({
    url: `${settings.url.replace(/\/+$/, '')}/auth/v1`,
    headers: { apikey: settings.publishableKey, Authorization: `Bearer ${settings.publishableKey}` },
    storageKey: authStorageKey(settings.url),
    ...(store ? { storage: store } : {}),
    flowType: 'pkce',
    persistSession: true,
    // The main client refreshes and watches the session; this one only signs in.
    autoRefreshToken: false,
    detectSessionInUrl: false,
  });
}
