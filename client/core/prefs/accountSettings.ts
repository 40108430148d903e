// The user's personal editor settings (stored layers, my tools) follow their account: each is kept
// in the preferences store, which stays the offline copy, and in the account's settings row on the
// server. A local change is marked pending and pushed shortly after; at sign-in pending changes are
// pushed first, then every setting that is not pending is taken from the server. A failed push
// stays pending and is tried again. Nothing here knows what the values mean.
import { diagnostics } from '../diagnostics/diagnostics';
import { readJson, readText, writeJson, writeText } from './preferencesStore';

export type AccountSettingName = 'layers' | 'myTools';

const SETTINGS: Record<AccountSettingName, { pref: string; column: 'layers' | 'my_tools'; arg: 'p_layers' | 'p_my_tools' }> = {
  layers: { pref: 'veridraft.layers.v1', column: 'layers', arg: 'p_layers' },
  myTools: { pref: 'veridraft.toolchest.myTools.v1', column: 'my_tools', arg: 'p_my_tools' },
};
const NAMES = Object.keys(SETTINGS) as AccountSettingName[];

/** Whose settings the local copy holds and which of them wait to be pushed. */
const MARK_KEY = 'veridraft.accountSync.v1';
const PUSH_DELAY_MS = 800;
const RETRY_DELAY_MS = 30_000;

export function accountSettingPref(name: AccountSettingName): string {
  return SETTINGS[name].pref;
}

/** The one call the sync needs of the backend client. */
export interface SettingsBackend {
  rpc(name: string, args?: Record<string, unknown>): PromiseLike<{ data: unknown; error: { message: string } | null }>;
}

interface Mark {
  userId: string | null;
  pending: AccountSettingName[];
}

function readMark(): Mark {
  const raw = readJson<{ userId?: unknown; pending?: unknown }>(MARK_KEY);
  const userId = typeof raw?.userId === 'string' ? raw.userId : null;
  const pending = Array.isArray(raw?.pending) ? raw.pending.filter((n): n is AccountSettingName => NAMES.includes(n as AccountSettingName)) : [];
  return { userId, pending };
}

function readValue(name: AccountSettingName): unknown {
  return readJson<unknown>(SETTINGS[name].pref);
}

export class AccountSettingsSync {
  private client: SettingsBackend | null = null;
  private userId: string | null = null;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private generation = 0;
  /** Names changed while a push was on its way: they stay pending after it. */
  private changedDuringPush: Set<AccountSettingName> | null = null;
  private readonly listeners = new Set<(names: readonly AccountSettingName[]) => void>();

  /** Follows a signed-in user: pushes what is pending, then takes the rest from the server. */
  async start(client: SettingsBackend, userId: string): Promise<void> {
    this.stop();
    this.client = client;
    this.userId = userId;
    const generation = this.generation;
    const mark = readMark();
    // A copy left by another account is never pushed into this one; a copy from before syncing
    // (no owner yet) is this user's, and seeds an account that has no settings yet.
    const adopting = mark.userId === null;
    const pending = mark.userId === userId ? mark.pending : [];
    writeJson(MARK_KEY, { userId, pending });
    if (pending.length > 0) await this.push();
    if (generation !== this.generation) return;
    let row: Record<string, unknown> | null;
    try {
      const { data, error } = await client.rpc('get_user_settings');
      if (error) throw new Error(error.message);
      row = data && typeof data === 'object' ? (data as Record<string, unknown>) : null;
    } catch (error) {
      diagnostics().warn('settings', 'get_user_settings failed', { error: String(error) });
      return;
    }
    if (generation !== this.generation) return;
    const stillPending = new Set(readMark().pending);
    const pulled: AccountSettingName[] = [];
    const seed: AccountSettingName[] = [];
    for (const name of NAMES) {
      if (stillPending.has(name)) continue;
      const value = row?.[SETTINGS[name].column];
      if (value === undefined || value === null) {
        if (adopting && readText(SETTINGS[name].pref) !== null) seed.push(name);
        continue;
      }
      if (JSON.stringify(value) === readText(SETTINGS[name].pref)) continue;
      writeJson(SETTINGS[name].pref, value);
      pulled.push(name);
    }
    if (pulled.length > 0) for (const listener of [...this.listeners]) listener(pulled);
    for (const name of seed) this.changed(name);
  }

  stop(): void {
    this.generation += 1;
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
    this.client = null;
    this.userId = null;
  }

  /** The local copy of `name` was rewritten: push it soon (or at the next sign-in). */
  changed(name: AccountSettingName): void {
    const mark = readMark();
    if (this.userId && mark.userId !== this.userId) mark.pending = [];
    const pending = [...new Set([...mark.pending, name])];
    writeJson(MARK_KEY, { userId: this.userId ?? mark.userId, pending });
    this.changedDuringPush?.add(name);
    if (this.client) this.schedule(PUSH_DELAY_MS);
  }

  /** Called with the names whose local copy was replaced by the account's. */
  subscribe(listener: (names: readonly AccountSettingName[]) => void): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }

  private schedule(delay: number): void {
    if (this.timer) clearTimeout(this.timer);
    this.timer = setTimeout(() => {
      this.timer = null;
      void this.push();
    }, delay);
  }

  private async push(): Promise<void> {
    const client = this.client;
    const userId = this.userId;
    const mark = readMark();
    if (!client || !userId || mark.userId !== userId || mark.pending.length === 0) return;
    const sent = mark.pending;
    const args: Record<string, unknown> = {};
    for (const name of sent) args[SETTINGS[name].arg] = readValue(name);
    const changedDuring = new Set<AccountSettingName>();
    this.changedDuringPush = changedDuring;
    try {
      const { error } = await client.rpc('save_user_settings', args);
      if (error) throw new Error(error.message);
    } catch (error) {
      this.changedDuringPush = null;
      diagnostics().warn('settings', 'save_user_settings failed', { error: String(error), settings: sent.join(',') });
      if (this.client === client) this.schedule(RETRY_DELAY_MS);
      return;
    }
    this.changedDuringPush = null;
    // A change made while the push ran stays pending for the next one.
    const after = readMark();
    if (after.userId !== userId) return;
    const changedSince = after.pending.filter((name) => !sent.includes(name) || changedDuring.has(name));
    writeText(MARK_KEY, JSON.stringify({ userId, pending: changedSince }));
    if (changedSince.length > 0) this.schedule(PUSH_DELAY_MS);
  }
}

/** The sync of this client. */
export const accountSettings = new AccountSettingsSync();
