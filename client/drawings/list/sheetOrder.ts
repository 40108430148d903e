// The sheet list's order: drawing number, else name, compared the way people read them
// ("A-2" before "A-10", case and accents ignored).
import type { SheetRecord } from '../sheetRecord';

const collator = new Intl.Collator('ko', { numeric: true, sensitivity: 'base' });

export const compareText = (a: string, b: string): number => collator.compare(a, b);

export function sortKeyOf(sheet: Pick<SheetRecord, 'code' | 'name'>): string {
  return sheet.code.trim() || sheet.name.trim();
}

/** A sorted copy; equal keys keep their incoming order. */
export function sortSheets<T extends Pick<SheetRecord, 'code' | 'name'>>(sheets: readonly T[]): T[] {
  return [...sheets].sort((a, b) => compareText(sortKeyOf(a), sortKeyOf(b)));
}
