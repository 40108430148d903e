// Calibration, measurement, take-off and automatic fill as typed functions over the engine. Small
// records cross the boundary as JSON text, take-off annotations and rows as typed arrays
// (takeoffRecords.ts); page bitmaps are written once into the engine's heap.
import type { DisplayKind, SourceClass } from './annotations';
import { RecordSlots, rowsOf, type RawTakeoffRecords } from './takeoffRecords';

/** The distinct scale labels of a sheet's pages: the first one and how many there are (0: none). */
export interface SheetScaleSummary {
  firstLabel: string;
  distinct: number;
}

export interface PagePoint {
  x: number;
  y: number;
}

export interface Calibration {
  /** Page units per real millimetre; the only field used in computation. */
  pdfPointsPerMm: number;
  method: 'manual' | 'auto';
  calibratedAt: string;
  referencePoints: number;
  referenceKnownMm: number;
}

/** Calibrations of an editor view by page key "<fileId>:<pageIndex>" (legacy "page-<n>"). */
export type CalibrationMap = Readonly<Record<string, Calibration>>;

export interface StandardScale {
  key: string;
  ratio: number;
  pdfPointsPerMm: number;
}

export type LengthUnit = 'mm' | 'cm' | 'm';
export type AreaUnit = 'sqmm' | 'sqcm' | 'sqm' | 'pyeong';
/** The take-off views' area unit; stored values stay in m². */
export type DisplayAreaUnit = 'sqm' | 'pyeong';

export interface LengthResult {
  type: 'length';
  points: PagePoint[];
  valueInMm: number;
  displayValue: string;
  unit: LengthUnit;
}

export interface AreaResult {
  type: 'area';
  polygon: PagePoint[];
  valueInSqm: number;
  displayValue: string;
  unit: AreaUnit;
  perimeterInMm: number;
  thicknessInM?: number;
  volumeInM3?: number;
}

/** The annotation fields a take-off row reads; a full annotation record fits this shape. */
export interface TakeoffAnnotationInput {
  id: string;
  type: string;
  source?: string | null;
  status?: string | null;
  fileId?: string | null;
  pageIndex?: number | null;
  geometry?: { type: string; points: readonly PagePoint[] } | null;
  style?: { strokeColor?: string | null; fillColor?: string | null } | null;
  label?: string | null;
  subject?: string | null;
  reviewStatus?: string | null;
  layer?: string | null;
  unitPrice?: number | null;
  perimeter?: number | null;
  thickness?: number | null;
  volume?: number | null;
  author?: string | null;
  visibility?: string | null;
  payload?: Readonly<Record<string, unknown>> | null;
}

/** A row's kind is the annotation's display kind. */
export type RowKind = DisplayKind;
export type MeasureKind = 'area' | 'length' | 'count' | 'none';

export interface TakeoffRow {
  id: string;
  /** 1-based position in the derived list, fixed before filtering and sorting. */
  index: number;
  fileId: string;
  pageIndex: number;
  kind: RowKind;
  kindLabel: string;
  label: string;
  /** Quantity in the display unit (㎡ or 평, m, 개). */
  measureValue: number | null;
  /** Quantity in the base unit (㎡, m, 개); amounts are computed from it. */
  baseValue: number | null;
  measureKind: MeasureKind;
  unit: string;
  uncalibrated: boolean;
  source: SourceClass;
  sourceLabel: string;
  status: string;
  statusLabel: string;
  reviewStatus: string;
  reviewStatusLabel: string;
  color: string;
  subject: string;
  unitPrice: number | null;
  amount: number | null;
  layer: string;
  perimeter: number | null;
  thickness: number | null;
  volume: number | null;
  author: string | null;
  visibility: 'published' | 'private';
}

export interface TakeoffSubtotal {
  area: number;
  length: number;
  count: number;
  amount: number;
  hasAmount: boolean;
  rowCount: number;
}

export interface SubjectGroup {
  subject: string;
  /** Positions in the row list that was summarised, in its order. */
  rows: number[];
  subtotal: TakeoffSubtotal;
}

export interface LegendEntry {
  subject: string;
  color: string;
  area: number;
  volume: number;
  length: number;
  count: number;
  amount: number;
  hasAmount: boolean;
}

export interface TakeoffSummary {
  totals: TakeoffSubtotal;
  groups: SubjectGroup[];
  legend: LegendEntry[];
}

/** The take-off rows of one derivation. */
export interface TakeoffTable {
  readonly rows: readonly TakeoffRow[];
  /** Totals, subject groups with subtotals and the legend of the given rows of this table (all by default). */
  summary(shown?: readonly TakeoffRow[]): TakeoffSummary;
  /** The CSV text (with byte-order mark) of the given rows in their order; areas always in ㎡. */
  csv(shown: readonly TakeoffRow[], options: { grouped: boolean }): string;
  dispose(): void;
}

export type FillStatus = 'filled' | 'noImage' | 'seedOutside' | 'seedOnBoundary' | 'openRegion' | 'regionTooLarge' | 'regionTooSmall';

export interface FillResult {
  status: FillStatus;
  /** The region's outline in page units when `status` is "filled". */
  polygon: PagePoint[];
  filledPixels: number;
}

export interface RgbaBitmap {
  data: Uint8Array | Uint8ClampedArray;
  width: number;
  height: number;
}

/** A page bitmap held by the engine; fill as often as needed, then dispose. */
export interface FillSnapshot {
  readonly width: number;
  readonly height: number;
  /** The enclosed region around a click in page units; `scale` is render pixels per page unit. */
  fill(seed: PagePoint, scale: number, threshold?: number): FillResult;
  dispose(): void;
}

export const DEFAULT_FILL_THRESHOLD = 128;
/** Larger bitmaps than this would exhaust the engine's memory (the renderer stays near 64 MP). */
export const MAX_FILL_SNAPSHOT_PIXELS = 128_000_000;

export interface MeasureEngine {
  /**
   * From a drawn reference line and its real length; throws "Calibration line has zero length" or
   * "Known length must be positive".
   */
  makeManualCalibration(p1: PagePoint, p2: PagePoint, knownMm: number, calibratedAt?: string): Calibration;
  /** The "auto" calibration of a standard key such as "1:100"; throws "Unknown scale: <key>". */
  calibrationFromStandardScale(key: string, calibratedAt?: string): Calibration;
  standardScales(): StandardScale[];
  /** N of 1:N; 0 without a calibration. */
  scaleRatio(calibration: Calibration | null | undefined): number;
  /** "1:100", "1:7.3", or "—". */
  scaleLabel(calibration: Calibration | null | undefined): string;
  /** The standard key nearest to a ratio read from free text, or null. */
  parseDetectedScale(text: string): string | null;
  /** The sheet list's scale cell for a sheet's stored calibrations (keyed by page index), as data. */
  sheetScaleSummary(stored: Readonly<Record<string, Calibration>> | null | undefined): SheetScaleSummary;
  /** The page's calibration: its page key, else for "f0" the legacy "page-<n>" key; null when none. */
  calibrationFor(calibrations: CalibrationMap, fileId: string | null | undefined, pageIndex: number): Calibration | null;
  /** null when the calibration is missing or unusable. */
  measureLength(points: readonly PagePoint[], calibration: Calibration | null | undefined, unit?: LengthUnit): LengthResult | null;
  /** null when the calibration is missing or unusable. */
  measureArea(polygon: readonly PagePoint[], calibration: Calibration | null | undefined, unit?: AreaUnit, thicknessM?: number): AreaResult | null;
  volumeOf(areaSqm: number, thicknessM: number): number;
  /** Square metres in the take-off display unit, with its text ("㎡" or "평"). */
  toDisplayArea(valueInSqm: number, unit: DisplayAreaUnit): { value: number; unit: '㎡' | '평' };
  /** printf-style fixed decimals of the binary value. */
  formatFixed(value: number, decimals: number): string;
  /** "—", the integer for counts, else grouped with 2 decimals. */
  formatQuantity(value: number | null, isCount: boolean): string;
  /** "₩" and the rounded grouped integer, or "—". */
  formatMoney(value: number | null): string;
  /**
   * One row per annotation, each converted with its own file page's calibration. The table keeps
   * the rows in the engine for summaries and the CSV; dispose it when it is replaced. The engine
   * keeps each annotation object's fields from the first take-off that sees it: annotations are
   * records that are replaced, never changed in place.
   */
  takeoff(annotations: readonly TakeoffAnnotationInput[], calibrations: CalibrationMap, areaUnit: DisplayAreaUnit): TakeoffTable;
  /** "물량산출_<YYYYMMDD>.csv" in the local date. */
  takeoffCsvFileName(date: Date): string;
  /** A CSV document of text cells (CR LF, formula-like cells neutralised, quoting); no byte-order mark. */
  csvDocument(lines: readonly (readonly string[])[]): string;
  /** Copies a page bitmap into the engine for automatic fills. */
  createFillSnapshot(bitmap: RgbaBitmap): FillSnapshot;
}

interface RawFillSnapshot {
  width(): number;
  height(): number;
  pixels(): Uint8Array;
  fill(seedX: number, seedY: number, scale: number, threshold: number): string;
  delete(): void;
}

interface RawTakeoffTable {
  /** Rows of the annotations in the given slots of the store, in order; answers "" or the error. */
  derive(records: RawTakeoffRecords, order: Int32Array, calibrations: string, areaUnit: string): string;
  /** The JSON form this table spoke before (rows as JSON, or an error envelope): the benchmark's yardstick. */
  deriveJson(annotations: string, calibrations: string, areaUnit: string): string;
  /** Views of the engine's heap, valid until the next call into the module. */
  rowFields(): Int32Array;
  rowNumbers(): Float64Array;
  rowText(): Uint8Array;
  rowLengths(): Uint32Array;
  summary(positions: Int32Array): string;
  /** false when a position is not one of the table's rows. */
  csv(positions: Int32Array, grouped: boolean): boolean;
  /** The UTF-8 bytes of the last csv(), a view of the heap like the row records. */
  csvText(): Uint8Array;
  delete(): void;
}

/** The measurement part of the emscripten module. */
export interface RawMeasureModule {
  measureCalibrationManual(x1: number, y1: number, x2: number, y2: number, knownMm: number, at: string): string;
  measureCalibrationStandard(key: string, at: string): string;
  measureStandardScales(): string;
  measureScaleRatio(pdfPointsPerMm: number): number;
  measureScaleLabel(pdfPointsPerMm: number): string;
  measureParseDetectedScale(text: string): string;
  measureSheetScaleSummary(stored: string): string;
  measureCalibrationFor(calibrations: string, fileId: string, pageIndex: number): string;
  measureLength(points: string, pdfPointsPerMm: number, unit: string): string;
  measureArea(points: string, pdfPointsPerMm: number, unit: string, thickness: number): string;
  measureVolumeOf(areaSqm: number, thicknessM: number): number;
  measureToDisplayArea(valueInSqm: number, unit: string): string;
  measureFormatFixed(value: number, decimals: number): string;
  measureFormatQuantity(value: number, isCount: boolean): string;
  measureFormatMoney(value: number): string;
  measureTakeoffCsvFileName(year: number, month: number, day: number): string;
  measureCsvDocument(linesJson: string): string;
  MeasureFillSnapshot: new (width: number, height: number) => RawFillSnapshot;
  MeasureTakeoffTable: new () => RawTakeoffTable;
  MeasureTakeoffRecords: new () => RawTakeoffRecords & { delete(): void };
}

type Envelope<T> = { ok: T } | { error: string };

export function unwrap<T>(text: string): T {
  const envelope = JSON.parse(text) as Envelope<T>;
  if ('error' in envelope) throw new Error(envelope.error);
  return envelope.ok;
}

function pointsPerMm(calibration: Calibration | null | undefined): number {
  return calibration?.pdfPointsPerMm ?? 0;
}

// Frees engine objects (take-off tables, page bitmaps) whose wrappers the client dropped without
// disposing them. The wrapper is the watched target; the engine object is what gets freed.
const heapReleaser = new FinalizationRegistry<{ delete(): void }>((object) => object.delete());

function createFillSnapshot(raw: RawMeasureModule, bitmap: RgbaBitmap): FillSnapshot {
  const { width, height, data } = bitmap;
  if (!Number.isInteger(width) || !Number.isInteger(height) || width <= 0 || height <= 0) {
    throw new Error(`Invalid page bitmap size ${width} × ${height}`);
  }
  if (width * height > MAX_FILL_SNAPSHOT_PIXELS) throw new Error(`Page bitmap too large: ${width} × ${height}`);
  if (data.length !== width * height * 4) throw new Error('Page bitmap data does not match its size');
  const snapshot = new raw.MeasureFillSnapshot(width, height);
  // Written straight after pixels(): a later allocation may grow the heap and detach the view.
  snapshot.pixels().set(data);
  let disposed = false;
  const handle: FillSnapshot = {
    width,
    height,
    fill(seed, scale, threshold = DEFAULT_FILL_THRESHOLD) {
      if (disposed) throw new Error('Fill snapshot already disposed');
      return unwrap<FillResult>(snapshot.fill(seed.x, seed.y, scale, Math.round(threshold)));
    },
    dispose() {
      if (disposed) return;
      disposed = true;
      heapReleaser.unregister(handle);
      snapshot.delete();
    },
  };
  heapReleaser.register(handle, snapshot, handle);
  return handle;
}

// The CSV starts with a byte-order mark, which the decoder would otherwise take away.
const csvDecoder = new TextDecoder('utf-8', { ignoreBOM: true });

function createTakeoffTable(
  raw: RawMeasureModule,
  slots: { store: RawTakeoffRecords; slots: RecordSlots },
  annotations: readonly TakeoffAnnotationInput[],
  calibrations: CalibrationMap,
  areaUnit: DisplayAreaUnit,
): TakeoffTable {
  const table = new raw.MeasureTakeoffTable();
  let rows: TakeoffRow[];
  try {
    const order = slots.slots.slotsOf(annotations);
    const failure = table.derive(slots.store, order, JSON.stringify(calibrations), areaUnit);
    if (failure) throw new Error(failure);
    // Each view is read before the next call: a call may grow the heap and detach it.
    rows = rowsOf({ fields: table.rowFields(), numbers: table.rowNumbers(), text: table.rowText(), lengths: table.rowLengths() });
  } catch (error) {
    table.delete();
    throw error;
  }
  let disposed = false;
  const positions = (shown: readonly TakeoffRow[]) => {
    if (disposed) throw new Error('Take-off table already disposed');
    const list = new Int32Array(shown.length);
    shown.forEach((row, i) => {
      const position = row.index - 1;
      if (rows[position]?.id !== row.id) throw new Error(`Row ${row.id} is not from this take-off table`);
      list[i] = position;
    });
    return list;
  };
  const handle: TakeoffTable = {
    rows,
    summary: (shown = rows) => unwrap(table.summary(positions(shown))),
    csv: (shown, { grouped }) => {
      if (!table.csv(positions(shown), grouped)) throw new Error('Malformed take-off row positions');
      return csvDecoder.decode(table.csvText());
    },
    dispose() {
      if (disposed) return;
      disposed = true;
      heapReleaser.unregister(handle);
      table.delete();
    },
  };
  heapReleaser.register(handle, table, handle);
  return handle;
}

export function wrapMeasure(raw: RawMeasureModule): MeasureEngine {
  const now = () => new Date().toISOString();
  // Lives as long as the module: every take-off of this engine shares the annotations sent.
  const store = new raw.MeasureTakeoffRecords();
  const slots = { store, slots: new RecordSlots(store) };
  return {
    makeManualCalibration: (p1, p2, knownMm, calibratedAt = now()) => unwrap(raw.measureCalibrationManual(p1.x, p1.y, p2.x, p2.y, knownMm, calibratedAt)),
    calibrationFromStandardScale: (key, calibratedAt = now()) => unwrap(raw.measureCalibrationStandard(key, calibratedAt)),
    standardScales: () => unwrap(raw.measureStandardScales()),
    scaleRatio: (calibration) => raw.measureScaleRatio(pointsPerMm(calibration)),
    scaleLabel: (calibration) => raw.measureScaleLabel(pointsPerMm(calibration)),
    parseDetectedScale: (text) => raw.measureParseDetectedScale(text) || null,
    sheetScaleSummary: (stored) => JSON.parse(raw.measureSheetScaleSummary(JSON.stringify(stored ?? {}))) as SheetScaleSummary,
    calibrationFor: (calibrations, fileId, pageIndex) => unwrap(raw.measureCalibrationFor(JSON.stringify(calibrations), fileId ?? '', pageIndex)),
    measureLength: (points, calibration, unit = 'm') => unwrap(raw.measureLength(JSON.stringify(points), pointsPerMm(calibration), unit)),
    measureArea: (polygon, calibration, unit = 'sqm', thicknessM) =>
      unwrap(raw.measureArea(JSON.stringify(polygon), pointsPerMm(calibration), unit, thicknessM ?? Number.NaN)),
    volumeOf: (areaSqm, thicknessM) => raw.measureVolumeOf(areaSqm, thicknessM),
    toDisplayArea: (valueInSqm, unit) => unwrap(raw.measureToDisplayArea(valueInSqm, unit)),
    formatFixed: (value, decimals) => raw.measureFormatFixed(value, decimals),
    formatQuantity: (value, isCount) => raw.measureFormatQuantity(value ?? Number.NaN, isCount),
    formatMoney: (value) => raw.measureFormatMoney(value ?? Number.NaN),
    takeoff: (annotations, calibrations, areaUnit) => createTakeoffTable(raw, slots, annotations, calibrations, areaUnit),
    takeoffCsvFileName: (date) => raw.measureTakeoffCsvFileName(date.getFullYear(), date.getMonth() + 1, date.getDate()),
    csvDocument: (lines) => raw.measureCsvDocument(JSON.stringify(lines)),
    createFillSnapshot: (bitmap) => createFillSnapshot(raw, bitmap),
  };
}
