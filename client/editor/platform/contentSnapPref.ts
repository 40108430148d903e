// The content-snap switch, kept as `contentSnap` among the editor preferences (default on).
import { readJson, writeJson } from '../../core/prefs/preferencesStore';

const PREFS_KEY = 'veridraft.prefs.v1';

export function readContentSnap(): boolean {
  const prefs = readJson<Record<string, unknown>>(PREFS_KEY);
  return typeof prefs?.contentSnap === 'boolean' ? prefs.contentSnap : true;
}

export function writeContentSnap(on: boolean): void {
  const prefs = readJson<Record<string, unknown>>(PREFS_KEY);
  // Other members of the preferences stay as they are.
  writeJson(PREFS_KEY, { ...(prefs && typeof prefs === 'object' ? prefs : {}), contentSnap: on });
}
