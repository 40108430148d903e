// The last project list seen by each user, kept on the device for when loading fails.
import { relativeTime } from '../i18n/relativeTime';
import { offlineKv } from '../offline/offlineStore';
import type { ProjectSummary } from './projectSummary';

const keyOf = (userId: string) => `projects:${userId}`;

/** Lists cached before the count was kept carry the sheet rows instead. */
function sheetCountOf(p: ProjectSummary & { sheets?: unknown }): number {
  if (typeof p.sheetCount === 'number') return p.sheetCount;
  return Array.isArray(p.sheets) ? p.sheets.length : 0;
}

/** Best effort: a device without storage simply has no cache. */
export async function cacheProjects(userId: string, projects: ProjectSummary[]): Promise<void> {
  const store = await offlineKv();
  await store.set(keyOf(userId), projects);
}

/** The cached list with its relative times brought up to now, or null when there is none. */
export async function cachedProjects(userId: string): Promise<ProjectSummary[] | null> {
  const store = await offlineKv();
  const list = await store.get<ProjectSummary[]>(keyOf(userId));
  if (!Array.isArray(list)) return null;
  return list.map((p) => ({ ...p, sheetCount: sheetCountOf(p), updated: relativeTime(p.updatedAt) }));
}
