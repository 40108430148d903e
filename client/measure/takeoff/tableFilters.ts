// The take-off table's filters: all combined, each off by default.
import type { SourceClass } from '../../core/engine/annotations';
import type { RowKind, TakeoffRow } from '../../core/engine/measure';

/** The kind chips, in their order. */
export const KIND_CHIPS: readonly { kind: RowKind; label: string }[] = [
  { kind: 'rect', label: '사각형' },
  { kind: 'area', label: '측정-면적' },
  { kind: 'length', label: '측정-길이' },
  { kind: 'count', label: '카운트' },
  { kind: 'dimension', label: '치수' },
  { kind: 'text', label: '텍스트' },
  { kind: 'ai', label: 'AI제안' },
  { kind: 'symbol', label: '심볼' },
];

export const SOURCE_CHIPS: readonly { source: SourceClass; label: string }[] = [
  { source: 'user', label: '사용자' },
  { source: 'ai', label: 'AI' },
  { source: 'collab', label: '협업' },
];

export interface TableFilters {
  kinds: ReadonlySet<RowKind>;
  sources: ReadonlySet<SourceClass>;
  status: string | null;
  review: string | null;
  layer: string | null;
  /** "mine": private rows written by me (or nobody); "published": shared rows. */
  visibility: 'mine' | 'published' | null;
  author: string | null;
  search: string;
}

export const NO_FILTERS: TableFilters = {
  kinds: new Set(),
  sources: new Set(),
  status: null,
  review: null,
  layer: null,
  visibility: null,
  author: null,
  search: '',
};

export function filtersActive(f: TableFilters): boolean {
  return (
    f.kinds.size > 0 ||
    f.sources.size > 0 ||
    f.status !== null ||
    f.review !== null ||
    f.layer !== null ||
    f.visibility !== null ||
    f.author !== null ||
    f.search.trim() !== ''
  );
}

/** `me` is the signed-in user's id (null in the standalone editor). */
export function filterRows(rows: readonly TakeoffRow[], f: TableFilters, me: string | null): TakeoffRow[] {
  const needle = f.search.trim().toLowerCase();
  return rows.filter((row) => {
    if (f.kinds.size > 0 && !f.kinds.has(row.kind)) return false;
    if (f.sources.size > 0 && !f.sources.has(row.source)) return false;
    if (f.status !== null && row.status !== f.status) return false;
    if (f.review !== null && row.reviewStatus !== f.review) return false;
    if (f.layer !== null && row.layer !== f.layer) return false;
    if (f.visibility === 'published' && row.visibility !== 'published') return false;
    if (f.visibility === 'mine' && (row.visibility !== 'private' || (row.author && row.author !== me))) return false;
    if (f.author !== null && row.author !== f.author) return false;
    if (needle && !row.label.toLowerCase().includes(needle) && !row.subject.toLowerCase().includes(needle)) return false;
    return true;
  });
}

/** The layers present in the scope, in order of first appearance. */
export function layersOf(rows: readonly TakeoffRow[]): string[] {
  return [...new Set(rows.map((row) => row.layer))];
}

export function authorsOf(rows: readonly TakeoffRow[]): string[] {
  return [...new Set(rows.map((row) => row.author).filter((a): a is string => Boolean(a)))];
}
