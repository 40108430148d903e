// Take-off annotations into the engine and rows out of it as flat typed arrays: the layouts of
// engine/wasm/takeoff_records.hpp, which must stay in step with this file. JSON text both ways cost
// many times the take-off itself. Strings cross once each in a table (one UTF-8 block and UTF-16
// lengths), so each side encodes or decodes once and cuts strings out with slice().
import type { TakeoffAnnotationInput, TakeoffRow } from './measure';

/** Per annotation: string indices (-1 when absent), the payload's flags and the point count. */
const A = {
  id: 0,
  type: 1,
  source: 2,
  status: 3,
  fileId: 4,
  geometryType: 5,
  strokeColor: 6,
  fillColor: 7,
  label: 8,
  subject: 9,
  reviewStatus: 10,
  layer: 11,
  author: 12,
  visibility: 13,
  measurementType: 14,
  hasSymbol: 15,
  hasAuthorId: 16,
  hasMeasurement: 17,
  pointCount: 18,
  fieldCount: 19,
} as const;
/** Per annotation, NaN when absent; its points follow as x, y pairs in their own array. */
const N = {
  pageIndex: 0,
  unitPrice: 1,
  perimeter: 2,
  thickness: 3,
  volume: 4,
  valueInMm: 5,
  valueInSqm: 6,
  perimeterInMm: 7,
  thicknessInM: 8,
  volumeInM3: 9,
  numberCount: 10,
} as const;

/** Per row: string indices (author -1 for null), then index, page index and the uncalibrated flag. */
const R = {
  id: 0,
  fileId: 1,
  kind: 2,
  kindLabel: 3,
  label: 4,
  measureKind: 5,
  unit: 6,
  source: 7,
  sourceLabel: 8,
  status: 9,
  statusLabel: 10,
  reviewStatus: 11,
  reviewStatusLabel: 12,
  color: 13,
  subject: 14,
  layer: 15,
  author: 16,
  visibility: 17,
  index: 18,
  pageIndex: 19,
  uncalibrated: 20,
} as const;
const ROW_FIELDS = 21;
/** Per row, NaN for null. */
const V = { measureValue: 0, baseValue: 1, unitPrice: 2, amount: 3, perimeter: 4, thickness: 5, volume: 6 } as const;
const ROW_NUMBERS = 7;

/** Strings once each: their UTF-8 one after another, and each one's length in UTF-16 code units. */
export interface StringTable {
  text: Uint8Array;
  lengths: Uint32Array;
}

export interface AnnotationRecords extends StringTable {
  fields: Int32Array;
  numbers: Float64Array;
  points: Float64Array;
}

export interface RowRecords extends StringTable {
  fields: Int32Array;
  numbers: Float64Array;
}

const utf8 = new TextEncoder();
const fromUtf8 = new TextDecoder();
const SURROGATE = /[\uD800-\uDFFF]/;
const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

class StringTableWriter {
  private readonly index = new Map<string, number>();
  private readonly strings: string[] = [];

  /** The string's place in the table; -1 for anything but a string, which JSON read as absent. */
  add(value: unknown): number {
    if (typeof value !== 'string') return -1;
    let at = this.index.get(value);
    if (at === undefined) {
      at = this.strings.length;
      this.index.set(value, at);
      this.strings.push(value);
    }
    return at;
  }

  table(): StringTable {
    let joined = this.strings.join('');
    // A lone surrogate becomes U+FFFD, one unit as before; but two lone halves in neighbouring
    // strings would join into one character, so they are replaced string by string first.
    if (SURROGATE.test(joined)) joined = this.strings.map((text) => text.replace(LONE_SURROGATE, '\uFFFD')).join('');
    return { text: utf8.encode(joined), lengths: Uint32Array.from(this.strings, (text) => text.length) };
  }
}

function numberOf(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : Number.NaN;
}

function isRecord(value: unknown): value is Readonly<Record<string, unknown>> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** The take-off fields of each annotation, read as JSON would have read them; payload bodies and other fields stay behind. */
export function annotationRecords(annotations: readonly TakeoffAnnotationInput[]): AnnotationRecords {
  const count = annotations.length;
  const fields = new Int32Array(count * A.fieldCount);
  const numbers = new Float64Array(count * N.numberCount);
  const strings = new StringTableWriter();
  let points = new Float64Array(count * 8);
  let pointAt = 0;
  for (let i = 0; i < count; i += 1) {
    const a = annotations[i]!;
    const geometry = isRecord(a.geometry) ? a.geometry : null;
    const style = isRecord(a.style) ? a.style : null;
    const payload = isRecord(a.payload) ? a.payload : null;
    const measurement = payload && isRecord(payload.measurement) ? payload.measurement : null;
    const f = i * A.fieldCount;
    fields[f + A.id] = strings.add(a.id);
    fields[f + A.type] = strings.add(a.type);
    fields[f + A.source] = strings.add(a.source);
    fields[f + A.status] = strings.add(a.status);
    fields[f + A.fileId] = strings.add(a.fileId);
    fields[f + A.geometryType] = strings.add(geometry?.type);
    fields[f + A.strokeColor] = strings.add(style?.strokeColor);
    fields[f + A.fillColor] = strings.add(style?.fillColor);
    fields[f + A.label] = strings.add(a.label);
    fields[f + A.subject] = strings.add(a.subject);
    fields[f + A.reviewStatus] = strings.add(a.reviewStatus);
    fields[f + A.layer] = strings.add(a.layer);
    fields[f + A.author] = strings.add(a.author);
    fields[f + A.visibility] = strings.add(a.visibility);
    fields[f + A.measurementType] = strings.add(measurement?.type);
    fields[f + A.hasSymbol] = payload && (payload.symbolId != null || payload.symbol != null) ? 1 : 0;
    fields[f + A.hasAuthorId] = payload?.authorId != null ? 1 : 0;
    fields[f + A.hasMeasurement] = measurement ? 1 : 0;
    const list = Array.isArray(geometry?.points) ? (geometry.points as readonly unknown[]) : [];
    fields[f + A.pointCount] = list.length;
    if (pointAt + list.length * 2 > points.length) {
      const grown = new Float64Array(Math.max(points.length * 2, pointAt + list.length * 2));
      grown.set(points);
      points = grown;
    }
    for (const point of list) {
      const p = isRecord(point) ? point : null;
      points[pointAt] = numberOf(p?.x);
      points[pointAt + 1] = numberOf(p?.y);
      pointAt += 2;
    }
    const n = i * N.numberCount;
    numbers[n + N.pageIndex] = numberOf(a.pageIndex);
    numbers[n + N.unitPrice] = numberOf(a.unitPrice);
    numbers[n + N.perimeter] = numberOf(a.perimeter);
    numbers[n + N.thickness] = numberOf(a.thickness);
    numbers[n + N.volume] = numberOf(a.volume);
    numbers[n + N.valueInMm] = numberOf(measurement?.valueInMm);
    numbers[n + N.valueInSqm] = numberOf(measurement?.valueInSqm);
    numbers[n + N.perimeterInMm] = numberOf(measurement?.perimeterInMm);
    numbers[n + N.thicknessInM] = numberOf(measurement?.thicknessInM);
    numbers[n + N.volumeInM3] = numberOf(measurement?.volumeInM3);
  }
  return { fields, numbers, points: points.subarray(0, pointAt), ...strings.table() };
}

/** The strings of a table, in order. */
function stringsOf(table: StringTable): string[] {
  const all = fromUtf8.decode(table.text);
  const strings = new Array<string>(table.lengths.length);
  let at = 0;
  for (let i = 0; i < strings.length; i += 1) {
    const end = at + table.lengths[i]!;
    strings[i] = all.slice(at, end);
    at = end;
  }
  return strings;
}

function orNull(value: number): number | null {
  return Number.isNaN(value) ? null : value;
}

/** The row objects of the engine's row records, in row order. */
export function rowsOf(records: RowRecords): TakeoffRow[] {
  const strings = stringsOf(records);
  const { fields: f, numbers: n } = records;
  const count = f.length / ROW_FIELDS;
  const rows = new Array<TakeoffRow>(count);
  const text = (at: number) => strings[f[at]!]!;
  const number = (at: number) => orNull(n[at]!);
  for (let i = 0; i < count; i += 1) {
    const s = i * ROW_FIELDS;
    const v = i * ROW_NUMBERS;
    const author = f[s + R.author]!;
    rows[i] = {
      id: text(s + R.id),
      index: f[s + R.index]!,
      fileId: text(s + R.fileId),
      pageIndex: f[s + R.pageIndex]!,
      kind: text(s + R.kind) as TakeoffRow['kind'],
      kindLabel: text(s + R.kindLabel),
      label: text(s + R.label),
      measureValue: number(v + V.measureValue),
      baseValue: number(v + V.baseValue),
      measureKind: text(s + R.measureKind) as TakeoffRow['measureKind'],
      unit: text(s + R.unit),
      uncalibrated: f[s + R.uncalibrated] === 1,
      source: text(s + R.source) as TakeoffRow['source'],
      sourceLabel: text(s + R.sourceLabel),
      status: text(s + R.status),
      statusLabel: text(s + R.statusLabel),
      reviewStatus: text(s + R.reviewStatus),
      reviewStatusLabel: text(s + R.reviewStatusLabel),
      color: text(s + R.color),
      subject: text(s + R.subject),
      unitPrice: number(v + V.unitPrice),
      amount: number(v + V.amount),
      layer: text(s + R.layer),
      perimeter: number(v + V.perimeter),
      thickness: number(v + V.thickness),
      volume: number(v + V.volume),
      author: author < 0 ? null : strings[author]!,
      visibility: text(s + R.visibility) as TakeoffRow['visibility'],
    };
  }
  return rows;
}

/** The engine's store of take-off annotations (MeasureTakeoffRecords). */
export interface RawTakeoffRecords {
  /** Stores the records' annotations in the given slots; answers "" or the error. */
  put(slots: Int32Array, fields: Int32Array, numbers: Float64Array, points: Float64Array, text: Uint8Array, lengths: Uint32Array): string;
  release(slots: Int32Array): void;
}

/**
 * Gives each annotation object a slot in the engine's store, so that its record crosses the
 * boundary once: the store replaces a record on every change and never changes one in place, so
 * an object seen before still holds what was sent. A slot is freed after its object is collected.
 */
export class RecordSlots {
  private readonly slotOf = new WeakMap<object, number>();
  private readonly free: number[] = [];
  private readonly collected: number[] = [];
  private readonly finaliser = new FinalizationRegistry<number>((slot) => this.collected.push(slot));
  private next = 0;

  constructor(private readonly store: RawTakeoffRecords) {}

  /** The slots of the annotations in order, storing those the engine has not seen. */
  slotsOf(annotations: readonly TakeoffAnnotationInput[]): Int32Array {
    if (this.collected.length > 0) {
      const gone = this.collected.splice(0);
      this.store.release(Int32Array.from(gone));
      this.free.push(...gone);
    }
    const order = new Int32Array(annotations.length);
    const fresh: TakeoffAnnotationInput[] = [];
    const freshSlots: number[] = [];
    annotations.forEach((annotation, i) => {
      let slot = this.slotOf.get(annotation);
      if (slot === undefined) {
        slot = this.free.pop() ?? this.next++;
        fresh.push(annotation);
        freshSlots.push(slot);
      }
      order[i] = slot;
    });
    if (fresh.length > 0) {
      const records = annotationRecords(fresh);
      const slots = Int32Array.from(freshSlots);
      const failure = this.store.put(slots, records.fields, records.numbers, records.points, records.text, records.lengths);
      if (failure) {
        this.free.push(...freshSlots);
        throw new Error(failure);
      }
      fresh.forEach((annotation, k) => {
        this.slotOf.set(annotation, freshSlots[k]!);
        this.finaliser.register(annotation, freshSlots[k]!);
      });
    }
    return order;
  }
}
