// Sorting of the take-off table: by one column, ties always by the row's index.
import type { TakeoffRow } from '../../core/engine/measure';

export type SortColumn = 'index' | 'subject' | 'kind' | 'layer' | 'page' | 'content' | 'measure' | 'unit' | 'amount' | 'source' | 'status' | 'review';

export interface SortState {
  column: SortColumn;
  direction: 1 | -1;
}

export const DEFAULT_SORT: SortState = { column: 'index', direction: 1 };

export const REVIEW_ORDER = ['none', 'inReview', 'approved', 'rejected', 'completed', 'cancelled', 'reviseNeeded'];

/** A header click: the same column toggles its direction, another column starts ascending. */
export function nextSort(current: SortState, column: SortColumn): SortState {
  return current.column === column ? { column, direction: current.direction === 1 ? -1 : 1 } : { column, direction: 1 };
}

const collator = new Intl.Collator('ko', { numeric: true, sensitivity: 'base' });

const TEXT_OF: Partial<Record<SortColumn, (row: TakeoffRow) => string>> = {
  subject: (row) => row.subject,
  kind: (row) => row.kindLabel,
  layer: (row) => row.layer,
  content: (row) => row.label,
  unit: (row) => row.unit,
  source: (row) => row.sourceLabel,
  status: (row) => row.statusLabel,
};

function numberOf(row: TakeoffRow, column: 'measure' | 'amount'): number | null {
  const value = column === 'measure' ? row.measureValue : row.amount;
  return typeof value === 'number' && Number.isFinite(value) ? value : null;
}

export function sortRows(rows: readonly TakeoffRow[], { column, direction }: SortState): TakeoffRow[] {
  const byIndex = (a: TakeoffRow, b: TakeoffRow) => a.index - b.index;
  const compare = (a: TakeoffRow, b: TakeoffRow): number => {
    if (column === 'measure' || column === 'amount') {
      const x = numberOf(a, column);
      const y = numberOf(b, column);
      // Rows without a value go last in both directions.
      if (x === null || y === null) return x === y ? byIndex(a, b) : x === null ? 1 : -1;
      return (x - y) * direction || byIndex(a, b);
    }
    if (column === 'page') return (a.pageIndex - b.pageIndex || byIndex(a, b)) * direction;
    if (column === 'review') {
      const d = REVIEW_ORDER.indexOf(a.reviewStatus) - REVIEW_ORDER.indexOf(b.reviewStatus);
      return d * direction || byIndex(a, b);
    }
    const text = TEXT_OF[column];
    if (text) return collator.compare(text(a), text(b)) * direction || byIndex(a, b);
    return byIndex(a, b) * direction;
  };
  return [...rows].sort(compare);
}
