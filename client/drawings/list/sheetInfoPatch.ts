// The fields an info edit sends: only those the user filled in.

export interface SheetInfoFields {
  code?: string;
  discipline: string;
  floor: string;
  zone: string;
}

export type SheetInfoPatch = Partial<Record<'code' | 'discipline' | 'floor' | 'zone', string>>;

export const INFO_EMPTY = '하나 이상의 항목을 입력하세요.';

/** The non-empty trimmed fields; null when there are none. */
export function sheetInfoPatch(fields: SheetInfoFields): SheetInfoPatch | null {
  const patch: SheetInfoPatch = {};
  for (const field of ['code', 'discipline', 'floor', 'zone'] as const) {
    const value = fields[field]?.trim();
    if (value) patch[field] = value;
  }
  return Object.keys(patch).length > 0 ? patch : null;
}
