// The two mappings between a `markups` row and the annotation record, and which markups are the
// user's own.
import { BASE_LAYER, DEFAULT_FILE_ID, REVIEW_STATUSES, type Annotation, type ReviewStatus } from '../editor/annotations/annotation';
import { readGeometry, readStyle } from '../editor/annotations/recordShape';

/** A `markups` row as the client reads it (server-managed columns may be missing from a select). */
export interface MarkupRow {
  id?: string;
  sheet_id: string;
  project_id?: string;
  ann_id: string;
  kind: string;
  payload?: Record<string, unknown> | null;
  page_index?: number | null;
  layer?: string | null;
  review_status?: string | null;
  author?: string | null;
  visibility?: string | null;
  published_by?: string | null;
  published_at?: string | null;
  created_at?: unknown;
  updated_at?: unknown;
  deleted_at?: string | null;
}

/** What the writer sends: never `author`, `visibility` or the publish columns. */
export interface MarkupRowWrite {
  sheet_id: string;
  project_id: string;
  ann_id: string;
  kind: string;
  payload: Record<string, unknown>;
  page_index: number;
  layer: string;
  review_status: ReviewStatus;
}

const SERVER_KEYS = ['author', 'visibility', 'published_by', 'published_at'] as const;

export function isReviewStatus(value: unknown): value is ReviewStatus {
  return typeof value === 'string' && (REVIEW_STATUSES as readonly string[]).includes(value);
}

function timeText(value: unknown, readAt: string): string {
  if (typeof value === 'string' && !Number.isNaN(Date.parse(value))) return value;
  if (value instanceof Date && !Number.isNaN(value.getTime())) return value.toISOString();
  if (typeof value === 'number' && Number.isFinite(value)) return new Date(value).toISOString();
  return readAt;
}

/** Row → annotation record. The row's columns win over what the payload says about them. */
export function rowToAnnotation(row: MarkupRow): Annotation {
  const record: Record<string, unknown> = { ...(row.payload ?? {}) };
  for (const key of [...SERVER_KEYS, 'fileId', 'sheetId']) delete record[key];
  const readAt = new Date().toISOString();
  record.id = row.ann_id;
  record.type = typeof record.type === 'string' ? record.type : row.kind;
  record.pageIndex = typeof row.page_index === 'number' ? row.page_index : 0;
  record.reviewStatus = isReviewStatus(row.review_status) ? row.review_status : 'none';
  record.author = row.author ?? null;
  record.visibility = row.visibility === 'published' ? 'published' : 'private';
  record.createdAt = timeText(row.created_at, readAt);
  record.updatedAt = timeText(row.updated_at, readAt);
  if (row.layer != null) record.layer = row.layer;
  return record as Annotation;
}

export interface ReadRows {
  records: Annotation[];
  /** Rows that cannot be drawn (no usable geometry): left out so that one bad row breaks nothing. */
  skipped: MarkupRow[];
}

/** Rows as records the canvas can draw: a missing style reads as none, a row without geometry is skipped. */
export function readMarkupRows(rows: readonly MarkupRow[]): ReadRows {
  const records: Annotation[] = [];
  const skipped: MarkupRow[] = [];
  for (const row of rows) {
    const record = rowToAnnotation(row);
    const geometry = readGeometry(record.geometry);
    if (geometry) records.push({ ...record, geometry, style: readStyle(record.style) });
    else skipped.push(row);
  }
  return { records, skipped };
}

/** The payload stored for a record: times as ISO text, the server-managed keys left out. */
export function annotationPayload(a: Annotation): Record<string, unknown> {
  const payload: Record<string, unknown> = { ...a };
  payload.createdAt = isoText(a.createdAt);
  payload.updatedAt = isoText(a.updatedAt);
  for (const key of SERVER_KEYS) delete payload[key];
  return payload;
}

function isoText(value: unknown): unknown {
  if (typeof value === 'string') return value;
  if (value instanceof Date) return value.toISOString();
  if (typeof value === 'number' && Number.isFinite(value)) return new Date(value).toISOString();
  return value;
}

/** Annotation record → row of a sheet. `fileId` and `sheetId` stay in the payload; the reader drops them. */
export function annotationToRow(a: Annotation, sheetId: string, projectId: string): MarkupRowWrite {
  return {
    sheet_id: sheetId,
    project_id: projectId,
    ann_id: a.id,
    kind: a.type,
    payload: annotationPayload(a),
    page_index: a.pageIndex,
    layer: a.layer || BASE_LAYER,
    review_status: isReviewStatus(a.reviewStatus) ? a.reviewStatus : 'none',
  };
}

/** Own markups: no author, or the current user's. Everything else belongs to another member. */
export function isOwnMarkup(a: Pick<Annotation, 'author'>, userId: string | null | undefined): boolean {
  return a.author == null || a.author === '' || a.author === userId;
}

/** The current user's markups of one file; autosave and every persist handle only these. */
export function ownMarkupsOfFile(list: readonly Annotation[], userId: string | null | undefined, fileId: string | null | undefined): Annotation[] {
  const file = fileId ?? DEFAULT_FILE_ID;
  return list.filter((a) => (a.fileId ?? DEFAULT_FILE_ID) === file && isOwnMarkup(a, userId));
}
