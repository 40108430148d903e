// The annotation record: one markup, measurement, symbol, pin or accepted AI result, in page units
// of its page (origin top-left, y down).

export type AnnotationType =
  | 'rect'
  | 'oval'
  | 'cloud'
  | 'arrow'
  | 'polyline'
  | 'highlight'
  | 'text'
  | 'callout'
  | 'measurement'
  | 'dimension'
  | 'material-pin'
  | 'ai-suggestion'
  | 'line'
  | (string & {});

export type GeometryType = 'rect' | 'ellipse' | 'polygon' | 'line' | 'point';
export type AnnotationStatus = 'active' | 'pending' | 'accepted' | 'edited' | 'rejected';
/** Every annotation status, in the order lists and filters show them. */
export const ANNOTATION_STATUSES: readonly AnnotationStatus[] = ['active', 'pending', 'accepted', 'edited', 'rejected'];
export type ReviewStatus = 'none' | 'inReview' | 'approved' | 'rejected' | 'completed' | 'cancelled' | 'reviseNeeded';
/** Every review status, in the order the take-off table cycles through them. */
export const REVIEW_STATUSES: readonly ReviewStatus[] = ['none', 'inReview', 'approved', 'rejected', 'completed', 'cancelled', 'reviseNeeded'];

export interface Point {
  x: number;
  y: number;
}

export interface Geometry {
  type: GeometryType;
  points: Point[];
}

export interface AnnotationStyle {
  strokeColor?: string;
  strokeWidth?: number;
  fillColor?: string;
  fillOpacity?: number;
  opacity?: number;
  fontColor?: string;
  fontSize?: number;
  fontFamily?: '' | 'nanum' | 'mono';
  dashPattern?: number[];
  arrowhead?: boolean;
  autoFit?: boolean;
}

export interface Annotation {
  id: string;
  type: AnnotationType;
  source: 'user' | 'ai';
  status: AnnotationStatus;
  pageIndex: number;
  fileId?: string | null;
  sheetId?: string | null;
  geometry: Geometry;
  style: AnnotationStyle;
  label?: string | null;
  subject?: string | null;
  countSubject?: string | null;
  reviewStatus?: ReviewStatus | null;
  layer?: string | null;
  unitPrice?: number | null;
  perimeter?: number | null;
  thickness?: number | null;
  volume?: number | null;
  zOrder?: number | null;
  author?: string | null;
  visibility?: 'private' | 'published' | null;
  isAI?: boolean | null;
  confidence?: number | null;
  evidence?: string | null;
  payload?: Record<string, unknown> | null;
  createdAt: string;
  updatedAt: string;
  [extra: string]: unknown;
}

export type AnnotationChanges = Partial<Annotation>;

export type Op = { op: 'add'; annotation: Annotation } | { op: 'update'; id: string; changes: AnnotationChanges } | { op: 'delete'; id: string };

/**
 * A change outside the store that belongs to the same undo step as a batch (the layer list of a
 * layer rename): run after the batch's ops are undone or redone.
 */
export interface StepCompanion {
  undo(): void;
  redo(): void;
}

export type UndoEntry = { kind: 'single'; forward: Op; inverse: Op } | { kind: 'batch'; forward: Op[]; inverse: Op[]; also?: StepCompanion };

/** The base layer: where an annotation without a layer lives. */
export const BASE_LAYER = '기본';

/** The default file of records that carry none. */
export const DEFAULT_FILE_ID = 'f0';

/** The page key of a file's page. */
export function pageKey(fileId: string, pageIndex: number): string {
  return `${fileId}:${pageIndex}`;
}
