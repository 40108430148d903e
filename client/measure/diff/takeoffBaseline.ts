// The take-off baseline of one drawing: the items frozen by "확정". Kept in the offline store under
// the drawing's key, so that a reload or a crash does not lose the comparison the user set up.
import type { DiffItem } from '../../core/engine/versions';
import { koreanText } from '../../core/i18n/i18n';
import type { OfflineKv } from '../../core/offline/offlineStore';

export interface TakeoffBaseline {
  /** "확정 YYYY-MM-DD HH:MM", local time. */
  label: string;
  capturedAt: string;
  items: DiffItem[];
}

const KEY_PREFIX = 'tdiff:';

const two = (n: number) => String(n).padStart(2, '0');

/** Local "YYYY-MM-DD HH:MM". */
export function minuteText(at: Date): string {
  return `${at.getFullYear()}-${two(at.getMonth() + 1)}-${two(at.getDate())} ${two(at.getHours())}:${two(at.getMinutes())}`;
}

export function captureBaseline(items: readonly DiffItem[], at: Date): TakeoffBaseline {
  const time = minuteText(at);
  return { label: koreanText('tdiff.baselineLabel', { time }), capturedAt: time, items: [...items] };
}

/** The store key of a drawing: the sheet for a project drawing, else the open file's name. */
export function baselineKey(drawing: { sheetId?: string | null; fileName?: string | null }): string | null {
  if (drawing.sheetId) return `${KEY_PREFIX}sheet:${drawing.sheetId}`;
  if (drawing.fileName) return `${KEY_PREFIX}file:${drawing.fileName}`;
  return null;
}

function isBaseline(value: unknown): value is TakeoffBaseline {
  const v = value as Partial<TakeoffBaseline> | null | undefined;
  return !!v && typeof v.label === 'string' && typeof v.capturedAt === 'string' && Array.isArray(v.items);
}

export interface BaselineStore {
  load(key: string): Promise<TakeoffBaseline | null>;
  save(key: string, baseline: TakeoffBaseline): Promise<void>;
  clear(key: string): Promise<void>;
}

export function baselineStore(kv: OfflineKv): BaselineStore {
  return {
    async load(key) {
      const stored = await kv.get<unknown>(key);
      return isBaseline(stored) ? stored : null;
    },
    save: (key, baseline) => kv.set(key, baseline),
    clear: (key) => kv.delete(key),
  };
}
