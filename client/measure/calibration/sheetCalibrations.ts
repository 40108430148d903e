// Where a project sheet keeps its page calibrations; the standalone editor has none and keeps them
// in memory only.
import type { Calibration } from '../../core/engine/measure';

export interface SheetCalibrations {
  /** The sheet's stored calibrations keyed by page index ("0", "1", …). */
  stored(): Readonly<Record<string, Calibration>>;
  /** Stores (or with null clears) one page's calibration; rejects with the server's message. */
  save(pageIndex: number, calibration: Calibration | null): Promise<void>;
}
