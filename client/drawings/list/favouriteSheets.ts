// Favourite drawings, per user and project, in the preferences store. A drawing is remembered by
// its chain key so that a new version stays a favourite.
import { readJson, writeJson } from '../../core/prefs/preferencesStore';
import type { SheetRecord } from '../sheetRecord';

export function favouritesKey(userId: string | null, projectId: string): string {
  return `vd:favSheets:${userId || 'anon'}:${projectId}`;
}

export function chainKeyOf(sheet: Pick<SheetRecord, 'id' | 'sheetNo'>): string {
  return sheet.sheetNo || sheet.id;
}

/** The stored set; anything unreadable counts as empty. */
export function readFavourites(userId: string | null, projectId: string): Set<string> {
  const stored = readJson<unknown>(favouritesKey(userId, projectId));
  if (!Array.isArray(stored)) return new Set();
  return new Set(stored.filter((entry): entry is string => typeof entry === 'string'));
}

/** Adds or removes the sheet's chain key and stores the result. */
export function toggleFavourite(userId: string | null, projectId: string, sheet: Pick<SheetRecord, 'id' | 'sheetNo'>): Set<string> {
  const next = readFavourites(userId, projectId);
  const key = chainKeyOf(sheet);
  if (!next.delete(key)) next.add(key);
  writeJson(favouritesKey(userId, projectId), [...next]);
  return next;
}
