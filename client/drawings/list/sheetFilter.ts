// Which sheets the list shows: every active filter must match (AND).
import { UNSORTED_SET_NAME } from '../../core/projects/projectSummary';
import type { SheetRecord } from '../sheetRecord';
import { compareText, sortSheets } from './sheetOrder';

export type ChipField = 'discipline' | 'floor' | 'zone';

export interface SheetFilter {
  set: string | null;
  versionSetId: string | null;
  tagId: string | null;
  discipline: string | null;
  floor: string | null;
  zone: string | null;
  favouritesOnly: boolean;
  search: string;
}

export const NO_FILTER: SheetFilter = {
  set: null,
  versionSetId: null,
  tagId: null,
  discipline: null,
  floor: null,
  zone: null,
  favouritesOnly: false,
  search: '',
};

/** What the filter needs beyond the sheet itself. */
export interface FilterContext {
  tagIdsOf(sheet: SheetRecord): readonly string[];
  isFavourite(sheet: SheetRecord): boolean;
}

/** The text a search looks in: "{code} {name} {set} {discipline} {floor} {zone}". */
export function searchTextOf(sheet: SheetRecord): string {
  return [sheet.code, sheet.name, sheet.set, sheet.discipline ?? '', sheet.floor ?? '', sheet.zone ?? ''].join(' ');
}

export function matchesFilter(sheet: SheetRecord, filter: SheetFilter, context: FilterContext): boolean {
  if (filter.set !== null && (sheet.set || UNSORTED_SET_NAME) !== filter.set) return false;
  if (filter.versionSetId !== null && sheet.versionSetId !== filter.versionSetId) return false;
  if (filter.tagId !== null && !context.tagIdsOf(sheet).includes(filter.tagId)) return false;
  for (const field of ['discipline', 'floor', 'zone'] as const) {
    if (filter[field] !== null && (sheet[field] ?? '').trim() !== filter[field]) return false;
  }
  if (filter.favouritesOnly && !context.isFavourite(sheet)) return false;
  const needle = filter.search.trim().toLocaleLowerCase();
  return needle === '' || searchTextOf(sheet).toLocaleLowerCase().includes(needle);
}

/** The shown sheets: filtered, then in list order. */
export function visibleSheets(sheets: readonly SheetRecord[], filter: SheetFilter, context: FilterContext): SheetRecord[] {
  return sortSheets(sheets.filter((sheet) => matchesFilter(sheet, filter, context)));
}

/** The distinct non-empty values of a field, sorted; a chip group is shown only when this is non-empty. */
export function chipValues(sheets: readonly SheetRecord[], field: ChipField): string[] {
  const values = new Set<string>();
  for (const sheet of sheets) {
    const value = (sheet[field] ?? '').trim();
    if (value) values.add(value);
  }
  return [...values].sort(compareText);
}
