// The engine's annotation rules and DXF reader as typed functions. Composed into `Engine`.

/** What the classification rules read from one annotation. */
export interface AnnotationFactsInput {
  type: string;
  layer?: string;
  subject?: string;
  source?: string;
  geometryType?: string;
  measurementType?: string;
  payloadHasSymbol?: boolean;
  payloadHasAuthorId?: boolean;
}

export type DisplayKind =
  'rect' | 'area' | 'length' | 'count' | 'dimension' | 'text' | 'ai' | 'symbol' | 'cloud' | 'callout' | 'arrow' | 'highlight' | 'oval' | 'polyline' | 'other';

export type SourceClass = 'user' | 'ai' | 'collab';

export interface AnnotationClass {
  layer: string;
  displayKind: DisplayKind;
  subject: string;
  sourceClass: SourceClass;
  sourceColor: string;
}

/** A review status with its looks; its words come from the text catalogues (`reviewStatusText`). */
export interface ReviewStatusRow {
  value: string;
  color: string | null;
  fillAlpha: number;
  themeVariable: string | null;
}

export interface OrderKeyInput {
  zOrder?: number;
  createdAt?: string;
  id: string;
}

export interface DxfBounds {
  minX: number;
  minY: number;
  maxX: number;
  maxY: number;
}

/** Colour of a stroke that follows the insert placing its block. */
export const DXF_BY_BLOCK = -1;
export const DXF_SHAPE_STRIDE = 6;
export const DXF_INSERT_STRIDE = 8;

export enum DxfFill {
  None = 0,
  Solid = 1,
  Pattern = 2,
}

/** How strokes and text are drawn: 0xRRGGBB (or DXF_BY_BLOCK), weight in mm, dashes in drawing units. */
export interface DxfStyle {
  color: number;
  weightMm: number;
  dash: Float64Array;
}

/** One line of text in its block's coordinates; height is the cap height, rotation in degrees. */
export interface DxfTextRun {
  x: number;
  y: number;
  height: number;
  rotation: number;
  widthFactor: number;
  text: string;
  /** 0 left, 1 centre, 2 right. */
  align: number;
  /** 0 baseline, 1 bottom, 2 middle, 3 top. */
  baseline: number;
  style: number;
}

/**
 * One block as flat arrays. Shape i is shapes[i*6 .. i*6+5]: style, fill, closed (0/1), first loop,
 * loop count, arc (0/1); loop j is loops[j*2], loops[j*2+1]: first point, point count; points are
 * x, y pairs — for an arc three of them: centre, (radius, 0), (start, counter-clockwise sweep) in degrees;
 * insert k is inserts[k*8 .. k*8+7]: block, the matrix a b c d e f, style.
 */
export interface DxfBlockGeometry {
  shapes: Float64Array;
  loops: Uint32Array;
  points: Float64Array;
  inserts: Float64Array;
  texts: DxfTextRun[];
}

/** A parsed DXF drawing: its blocks (0 is the model space), bounds, units and plot scale. */
export interface DxfGeometry {
  bounds: DxfBounds;
  /** $INSUNITS as read (0 when absent). */
  insunits: number;
  mmPerUnit: number;
  /** N of the plot scale 1:N that keeps the page within A0. */
  scaleDenominator: number;
  /** Page units (points of that paper) per drawing unit. */
  pointsPerUnit: number;
  styles: DxfStyle[];
  blocks: DxfBlockGeometry[];
}

export type DxfReadOutcome = { status: 'ok'; drawing: DxfGeometry } | { status: 'error'; error: string } | { status: 'null' };

export interface AnnotationEngine {
  classifyAnnotation(facts: AnnotationFactsInput): AnnotationClass;
  reviewStatuses(): ReviewStatusRow[];
  /** Epoch milliseconds of an ISO-8601 timestamp, or null when unparsable. */
  parseTimestamp(text: string): number | null;
  /** Indices of `keys` in drawing order (zOrder, createdAt, id). */
  annotationOrder(keys: readonly OrderKeyInput[]): Uint32Array;
  /** Reads DXF bytes (UTF-8 text). */
  readDxf(bytes: Uint8Array): DxfReadOutcome;
}

type RawDxfResult = ({ status: 'ok' } & DxfGeometry) | { status: 'error'; error: string } | { status: 'null' };

export interface RawAnnotationModule {
  HEAPU8: Uint8Array;
  _malloc(size: number): number;
  _free(address: number): void;
  classifyAnnotation(facts: AnnotationFactsInput): AnnotationClass;
  reviewStatuses(): ReviewStatusRow[];
  parseTimestamp(text: string): number | null;
  annotationOrder(keys: readonly OrderKeyInput[]): Uint32Array;
  readDxf(address: number, length: number): RawDxfResult;
}

export function wrapAnnotations(raw: RawAnnotationModule): AnnotationEngine {
  return {
    classifyAnnotation: (facts) => raw.classifyAnnotation(facts),
    reviewStatuses: () => raw.reviewStatuses(),
    parseTimestamp: (text) => raw.parseTimestamp(text),
    annotationOrder: (keys) => raw.annotationOrder(keys),
    readDxf: (bytes) => {
      // One copy into the heap; the reader sees the bytes in place.
      const address = raw._malloc(Math.max(1, bytes.length));
      if (!address) return { status: 'error', error: `out of memory for ${bytes.length} bytes` };
      try {
        raw.HEAPU8.set(bytes, address);
        const result = raw.readDxf(address, bytes.length);
        if (result.status !== 'ok') return result;
        const { status: _status, ...drawing } = result;
        return { status: 'ok', drawing };
      } finally {
        raw._free(address);
      }
    },
  };
}
