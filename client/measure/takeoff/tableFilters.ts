// The take-off table's filters: all combined, each off by default.
import type { SourceClass } from '../../core/engine/annotations';
import type { RowKind, TakeoffRow } from '../../core/engine/measure';
import type { TextKey } from '../../core/i18n/ko';

/** The kind chips, in their order. */
export const KIND_CHIPS: readonly { kind: RowKind; label: TextKey }[] = [
  { kind: 'rect', label: 'kind.rect' },
  { kind: 'area', label: 'kind.area' },
  { kind: 'length', label: 'kind.length' },
  { kind: 'count', label: 'kind.count' },
  { kind: 'dimension', label: 'kind.dimension' },
  { kind: 'text', label: 'kind.text' },
  { kind: 'ai', label: 'kind.ai' },
  { kind: 'symbol', label: 'kind.symbol' },
];

export const SOURCE_CHIPS: readonly { source: SourceClass; label: TextKey }[] = [
  { source: 'user', label: 'source.user' },
  { source: 'ai', label: 'source.ai' },
  { source: 'collab', label: 'source.collab' },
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
