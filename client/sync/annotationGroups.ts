// The project annotations view's grouping: rows by sheet in order of first appearance, each row
// with its label, icon kind and page.
import type { MarkupRow } from './markupRows';

export const ROW_KINDS = [
  'rect',
  'area',
  'length',
  'count',
  'dimension',
  'text',
  'ai',
  'symbol',
  'cloud',
  'callout',
  'arrow',
  'highlight',
  'oval',
  'polyline',
] as const;

export interface AnnotationGroup {
  sheetId: string;
  rows: MarkupRow[];
}

export function groupBySheet(rows: readonly MarkupRow[]): AnnotationGroup[] {
  const groups = new Map<string, MarkupRow[]>();
  for (const row of rows) {
    const list = groups.get(row.sheet_id);
    if (list) list.push(row);
    else groups.set(row.sheet_id, [row]);
  }
  return [...groups].map(([sheetId, list]) => ({ sheetId, rows: list }));
}

/** The payload's label when it is non-blank text, else the kind. */
export function rowLabel(row: MarkupRow): string {
  const label = row.payload?.label;
  return typeof label === 'string' && label.trim() !== '' ? label : row.kind;
}

export function rowIconKind(kind: string): string {
  return (ROW_KINDS as readonly string[]).includes(kind) ? kind : 'other';
}
