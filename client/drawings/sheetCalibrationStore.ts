// Where a project sheet keeps its page calibrations: the `calibration` column of its row, read with
// the sheet and written one page at a time through `set_sheet_calibration`. What the server answers
// is what the sheet holds from then on.
import type { SupabaseClient } from '@supabase/supabase-js';
import { errorMessage } from '../core/backend/backendClient';
import type { Calibration } from '../core/engine/measure';
import type { SheetCalibrations } from '../measure/calibration/sheetCalibrations';
import type { SheetRecord } from './sheetRecord';
import { uiText } from '../core/i18n/i18n';

type Stored = Readonly<Record<string, Calibration>>;

function asStored(value: unknown): Stored {
  return value && typeof value === 'object' && !Array.isArray(value) ? (value as Stored) : {};
}

export function sheetCalibrationStore(client: SupabaseClient, sheet: Pick<SheetRecord, 'id' | 'calibration'>): SheetCalibrations {
  let stored = asStored(sheet.calibration);
  return {
    stored: () => stored,
    async save(pageIndex, calibration) {
      const { data, error } = await client.rpc('set_sheet_calibration', { p_sheet: sheet.id, p_page: pageIndex, p_cal: calibration });
      if (error) throw new Error(errorMessage(error, uiText('sheets.calibrationSaveFailed')));
      stored = asStored(data);
    },
  };
}
