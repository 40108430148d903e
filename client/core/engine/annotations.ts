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

export const DXF_ENTITY_STRIDE = 9;
export enum DxfEntityKind {
  Line = 0,
  Circle = 1,
  Arc = 2,
  LwPolyline = 3,
  Polyline = 4,
  Other = 5,
}

export interface DxfBounds {
  minX: number;
  minY: number;
  maxX: number;
  maxY: number;
}

/**
 * A parsed DXF drawing as flat arrays. Entity i occupies entities[i*9 .. i*9+8]:
 * kind, closed (0/1), first vertex, vertex count, centre x, centre y, radius, start and end angle
 * (degrees). Vertices are x, y pairs.
 */
export interface DxfGeometry {
  bounds: DxfBounds;
  entities: Float64Array;
  vertices: Float64Array;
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

type RawDxfResult =
  { status: 'ok'; bounds: DxfBounds; entities: Float64Array; vertices: Float64Array } | { status: 'error'; error: string } | { status: 'null' };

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
        return {
          status: 'ok',
          drawing: { bounds: result.bounds, entities: result.entities, vertices: result.vertices },
        };
      } finally {
        raw._free(address);
      }
    },
  };
}
