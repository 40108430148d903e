// Which entries the diagnostics drawer shows, newest first.
import type { DiagEntry, DiagLevel } from './log';

export interface DrawerFilter {
  tag: string | null;
  level: DiagLevel | 'all';
  search: string;
}

export function filterEntries(entries: readonly DiagEntry[], filter: DrawerFilter): DiagEntry[] {
  const needle = filter.search.trim().toLowerCase();
  const shown = entries.filter((entry) => {
    if (filter.tag !== null && entry.tag !== filter.tag) return false;
    if (filter.level !== 'all' && entry.level !== filter.level) return false;
    if (!needle) return true;
    const data = entry.data === undefined ? '' : JSON.stringify(entry.data);
    return `${entry.msg}\n${entry.tag}\n${data}`.toLowerCase().includes(needle);
  });
  return shown.reverse();
}

export function errorBadge(entries: readonly DiagEntry[]): string | null {
  const errors = entries.filter((e) => e.level === 'error').length;
  if (errors === 0) return null;
  return errors > 99 ? '99+' : String(errors);
}

/** "qv-diag-<ISO time with ':' and '.' replaced by '-'>.json" */
export function dumpFileName(now: Date): string {
  return `qv-diag-${now.toISOString().replace(/[:.]/g, '-')}.json`;
}
