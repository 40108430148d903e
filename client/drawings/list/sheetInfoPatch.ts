// The fields an info edit sends: only those the user filled in.
import { uiText } from '../../core/i18n/i18n';

export interface SheetInfoFields {
  code?: string;
  discipline: string;
  floor: string;
  zone: string;
}

export type SheetInfoPatch = Partial<Record<'code' | 'discipline' | 'floor' | 'zone', string>>;

export const infoEmpty = () => uiText('sheetlist.infoEmpty');

/** The non-empty trimmed fields; null when there are none. */
export function sheetInfoPatch(fields: SheetInfoFields): SheetInfoPatch | null {
  const patch: SheetInfoPatch = {};
  for (const field of ['code', 'discipline', 'floor', 'zone'] as const) {
    const value = fields[field]?.trim();
    if (value) patch[field] = value;
  }
  return Object.keys(patch).length > 0 ? patch : null;
}
