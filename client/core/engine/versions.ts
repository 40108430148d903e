// Revision kernels of the engine: the take-off difference between a baseline and the current
// take-off, and the red/blue pixel compare of two rasters of a drawing.
import { unwrap, type MeasureKind, type TakeoffRow } from './measure';

/** One take-off row as the comparison sees it; area quantities are always in ㎡. */
export interface DiffItem {
  itemKey: string;
  subject: string;
  label: string;
  measureKind: MeasureKind;
  unit: string;
  quantity: number;
  amount: number;
}

export type DiffStatus = 'added' | 'removed' | 'changed';

export interface DiffEntry {
  itemKey: string;
  subject: string;
  label: string;
  measureKind: MeasureKind;
  unit: string;
  before: DiffItem | null;
  after: DiffItem | null;
  deltaQuantity: number;
  deltaAmount: number;
  quantityChangePercent: number | null;
  amountChangePercent: number | null;
  status: DiffStatus;
  runningAmount: number;
}

export interface DiffSummary {
  addedCount: number;
  removedCount: number;
  changedCount: number;
  totalDeltaQuantity: number;
  totalDeltaAmount: number;
  beforeAmount: number;
  afterAmount: number;
  amountChangePercent: number | null;
}

export interface TakeoffDiff {
  added: DiffEntry[];
  changed: DiffEntry[];
  removed: DiffEntry[];
  /** Added, then changed, then removed, each with its running Δ amount. */
  ordered: DiffEntry[];
  summary: DiffSummary;
  measureKinds: MeasureKind[];
}

export interface RasterPixels {
  data: Uint8ClampedArray | Uint8Array;
  width: number;
  height: number;
}

export interface PixelCounts {
  added: number;
  removed: number;
  unchanged: number;
  /** (added + removed) ÷ all ink pixels; 0 without ink. */
  changeRatio: number;
}

export type CompareStyle = 'classes' | 'overlay';

export interface VersionsEngine {
  /** The comparison items of take-off rows (a baseline is a list of these). */
  takeoffDiffItems(rows: readonly Pick<TakeoffRow, 'subject' | 'label' | 'measureKind' | 'unit' | 'measureValue' | 'baseValue' | 'amount'>[]): DiffItem[];
  compareTakeoff(before: readonly DiffItem[], after: readonly DiffItem[]): TakeoffDiff;
  /**
   * Classifies two rasters of the same size at the ink threshold; with `overlay` (width × height × 4
   * bytes) also paints the result into it. Throws "Rasters differ in size" or "Raster is empty".
   */
  comparePixels(before: RasterPixels, after: RasterPixels, threshold: number, overlay?: Uint8ClampedArray, style?: CompareStyle): PixelCounts;
  /** Korean digit grouping with exactly `decimals` decimals ("-1,234.50"). */
  formatGrouped(value: number, decimals: number): string;
}

export interface RawVersionsModule {
  HEAPU8: Uint8Array;
  _malloc(size: number): number;
  _free(address: number): void;
  takeoffDiffItems(rows: string): string;
  compareTakeoff(before: string, after: string): string;
  comparePixels(
    before: number,
    after: number,
    width: number,
    height: number,
    threshold: number,
    overlay: number,
    overlayStyle: boolean,
  ): PixelCounts | { error: string };
  formatGrouped(value: number, decimals: number): string;
}

export function wrapVersions(raw: RawVersionsModule): VersionsEngine {
  return {
    formatGrouped: (value, decimals) => raw.formatGrouped(value, decimals),
    takeoffDiffItems: (rows) => unwrap<DiffItem[]>(raw.takeoffDiffItems(JSON.stringify(rows))),
    compareTakeoff: (before, after) => unwrap<TakeoffDiff>(raw.compareTakeoff(JSON.stringify(before), JSON.stringify(after))),
    comparePixels(before, after, threshold, overlay, style = 'classes') {
      if (before.width !== after.width || before.height !== after.height) throw new Error('Rasters differ in size');
      const size = before.width * before.height * 4;
      if (size <= 0) throw new Error('Raster is empty');
      const buffers = overlay ? 3 : 2;
      const address = raw._malloc(size * buffers);
      if (!address) throw new Error('Out of memory');
      try {
        // HEAPU8 is read after _malloc: growing the heap replaces the view.
        raw.HEAPU8.set(before.data.subarray(0, size), address);
        raw.HEAPU8.set(after.data.subarray(0, size), address + size);
        const result = raw.comparePixels(
          address,
          address + size,
          before.width,
          before.height,
          threshold,
          overlay ? address + 2 * size : 0,
          style === 'overlay',
        );
        if ('error' in result) throw new Error(result.error);
        if (overlay) overlay.set(raw.HEAPU8.subarray(address + 2 * size, address + 3 * size));
        return { added: result.added, removed: result.removed, unchanged: result.unchanged, changeRatio: result.changeRatio };
      } finally {
        raw._free(address);
      }
    },
  };
}
