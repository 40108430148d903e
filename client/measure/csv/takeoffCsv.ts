// The take-off CSV as a file: the engine writes the text (with its byte-order mark); this names it
// by the local date and hands its UTF-8 bytes to the platform's save.
import type { MeasureEngine, TakeoffRow, TakeoffTable } from '../../core/engine/measure';

export const CSV_MEDIA_TYPE = 'text/csv;charset=utf-8;';

export interface CsvFile {
  name: string;
  bytes: Uint8Array;
}

export function takeoffCsvFile(engine: MeasureEngine, table: TakeoffTable, shown: readonly TakeoffRow[], grouped: boolean, now: Date = new Date()): CsvFile {
  return { name: engine.takeoffCsvFileName(now), bytes: new TextEncoder().encode(table.csv(shown, { grouped })) };
}
