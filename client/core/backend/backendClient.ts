// The one backend client of the process, created at start-up when the backend is configured.
import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import { isBackendConfigured, type BackendSettings } from './backendSettings';

let client: SupabaseClient | null = null;
let recoveryVisit = false;

const RECOVERY_HASH = /(?:^|[#&?])type=recovery(?:&|$)/;

export function isRecoveryHash(hash: string): boolean {
  return RECOVERY_HASH.test(hash);
}

/**
 * Creates the client. The address is checked for a recovery visit first, because the client consumes
 * the session it finds in the address.
 */
export function initBackend(settings: BackendSettings, hash: string): SupabaseClient | null {
  recoveryVisit = isRecoveryHash(hash);
  if (!isBackendConfigured(settings)) return null;
  client = createClient(settings.url, settings.publishableKey, {
    auth: { persistSession: true, autoRefreshToken: true, detectSessionInUrl: true },
  });
  return client;
}

/** The backend client, or null in demo mode. */
export function backend(): SupabaseClient | null {
  return client;
}

export function wasRecoveryVisit(): boolean {
  return recoveryVisit;
}

/** The server's message of a failed call, or `fallback`. */
export function errorMessage(error: unknown, fallback: string): string {
  if (error && typeof error === 'object' && 'message' in error) {
    const message = (error as { message: unknown }).message;
    if (typeof message === 'string' && message.trim()) return message;
  }
  return fallback;
}
