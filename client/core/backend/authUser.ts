// The signed-in user as the client knows it, from the backend's user record.
import type { User } from '@supabase/supabase-js';
import type { ShellUser } from '../prefs/shellPrefs';
import { uiText } from '../i18n/i18n';

export const defaultUserName = () => uiText('auth.defaultUserName');

function text(value: unknown): string {
  return typeof value === 'string' ? value.trim() : '';
}

/** The name to show: the given name, else the e-mail's local part, else "사용자". */
export function displayNameFor(name: string, email: string): string {
  return name.trim() || email.split('@')[0]?.trim() || defaultUserName();
}

export function toShellUser(user: User): ShellUser {
  const metadata = (user.user_metadata ?? {}) as Record<string, unknown>;
  const email = user.email ?? '';
  return { id: user.id, email, name: displayNameFor(text(metadata.name) || text(metadata.full_name), email) };
}
