// The shell's remembered state: navigation ("veridraft.shellnav.v1") and the last signed-in user
// ("veridraft.shell.v1"). Both are written merged over what is stored.
import type { Lang } from '../i18n/i18n';
import { isLang } from '../i18n/i18n';
import { readJson, writeJson } from './preferencesStore';

export const SHELLNAV_KEY = 'veridraft.shellnav.v1';
export const SHELL_KEY = 'veridraft.shell.v1';
export const PENDING_INVITE_KEY = 'veridraft.pendingInvite';
export const PENDING_INVITE_SHEET_KEY = 'veridraft.pendingInviteSheet';

export type Theme = 'light' | 'dark';
export type AuthMode = 'login' | 'signup' | 'reset' | 'update';

export interface ShellUser {
  id: string;
  name: string;
  email: string;
}

export interface ShellNav {
  lang?: Lang;
  theme?: Theme;
  route?: string;
  authMode?: AuthMode;
  curId?: string | null;
  tab?: string;
}

export interface ShellMemory {
  auth?: ShellUser | null;
  fromShell?: boolean;
}

function asObject(value: unknown): Record<string, unknown> {
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
}

const AUTH_MODES: readonly string[] = ['login', 'signup', 'reset', 'update'];

export function readShellNav(): ShellNav {
  const raw = asObject(readJson<unknown>(SHELLNAV_KEY));
  const nav: ShellNav = {};
  if (isLang(raw.lang)) nav.lang = raw.lang;
  if (raw.theme === 'light' || raw.theme === 'dark') nav.theme = raw.theme;
  if (typeof raw.route === 'string') nav.route = raw.route;
  if (typeof raw.authMode === 'string' && AUTH_MODES.includes(raw.authMode)) nav.authMode = raw.authMode as AuthMode;
  if (typeof raw.curId === 'string' || raw.curId === null) nav.curId = raw.curId;
  if (typeof raw.tab === 'string') nav.tab = raw.tab;
  return nav;
}

export function writeShellNav(change: ShellNav): void {
  writeJson(SHELLNAV_KEY, { ...asObject(readJson<unknown>(SHELLNAV_KEY)), ...change });
}

export function isShellUser(value: unknown): value is ShellUser {
  const v = asObject(value);
  return typeof v.id === 'string' && typeof v.name === 'string' && typeof v.email === 'string';
}

export function readRememberedUser(): ShellUser | null {
  const auth = asObject(readJson<unknown>(SHELL_KEY)).auth;
  return isShellUser(auth) ? auth : null;
}

/** Remembers (or, with null, forgets) the signed-in user; other preferences stay. */
export function rememberUser(user: ShellUser | null): void {
  writeJson(SHELL_KEY, { ...asObject(readJson<unknown>(SHELL_KEY)), auth: user });
}
