// Checks annotation records read from a file before they reach a store: a bad record would either
// break the store (a repeated id) or the canvas and take-off (geometry that is not a finite number).
import { ANNOTATION_STATUSES, type Annotation, type GeometryType } from '../editor/annotations/annotation';

const GEOMETRY_TYPES: readonly GeometryType[] = ['rect', 'ellipse', 'polygon', 'line', 'point'];

export interface RecordProblem {
  index: number;
  id: string | null;
  message: string;
}

export interface CheckedRecords {
  annotations: Annotation[];
  problems: RecordProblem[];
}

const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

/** The first fault of one record, or null when it may enter a store. */
function recordFault(r: Record<string, unknown>): string | null {
  if (typeof r.id !== 'string' || r.id.trim() === '') return 'id is missing';
  if (typeof r.type !== 'string' || r.type === '') return 'type is missing';
  if (typeof r.pageIndex !== 'number' || !Number.isInteger(r.pageIndex) || r.pageIndex < 0) return 'pageIndex is not a page number';
  if (!isRecord(r.geometry)) return 'geometry is missing';
  const g = r.geometry;
  if (typeof g.type !== 'string' || !GEOMETRY_TYPES.includes(g.type as GeometryType)) return 'geometry type is unknown';
  if (!Array.isArray(g.points)) return 'geometry points are missing';
  for (const p of g.points) {
    if (!isRecord(p) || typeof p.x !== 'number' || typeof p.y !== 'number' || !Number.isFinite(p.x) || !Number.isFinite(p.y)) {
      return 'geometry has a point that is not a finite number';
    }
  }
  if (r.style != null && !isRecord(r.style)) return 'style is not a record';
  if (r.payload != null && !isRecord(r.payload)) return 'payload is not a record';
  if (r.source != null && r.source !== 'user' && r.source !== 'ai') return 'source is unknown';
  if (r.status != null && !(ANNOTATION_STATUSES as readonly string[]).includes(r.status as string)) return 'status is unknown';
  for (const key of ['createdAt', 'updatedAt'] as const) {
    const v = r[key];
    if (v != null && (typeof v !== 'string' || Number.isNaN(Date.parse(v)))) return `${key} is not a timestamp`;
  }
  return null;
}

const EPOCH = new Date(0).toISOString();

/** Splits a parsed list into records a store accepts (defaults filled in) and the problems of the rest. */
export function checkRecords(list: readonly unknown[]): CheckedRecords {
  const annotations: Annotation[] = [];
  const problems: RecordProblem[] = [];
  const seen = new Set<string>();
  list.forEach((item, index) => {
    const id = isRecord(item) && typeof item.id === 'string' ? item.id : null;
    const fault = isRecord(item) ? recordFault(item) : 'not a record';
    if (fault) return problems.push({ index, id, message: fault });
    if (seen.has(id!)) return problems.push({ index, id, message: 'id is repeated' });
    seen.add(id!);
    const r = item as Record<string, unknown>;
    annotations.push({
      ...r,
      source: (r.source as Annotation['source'] | undefined) ?? 'user',
      status: (r.status as Annotation['status'] | undefined) ?? 'active',
      style: (r.style as Annotation['style'] | undefined) ?? {},
      createdAt: new Date((r.createdAt as string | undefined) ?? EPOCH).toISOString(),
      updatedAt: new Date((r.updatedAt as string | undefined) ?? (r.createdAt as string | undefined) ?? EPOCH).toISOString(),
    } as Annotation);
  });
  return { annotations, problems };
}

export function describeProblems(problems: readonly RecordProblem[]): string {
  const shown = problems.slice(0, 3).map((p) => `#${p.index}${p.id ? ` (${p.id})` : ''}: ${p.message}`);
  const more = problems.length > 3 ? ` and ${problems.length - 3} more` : '';
  return `Invalid embedded annotations: ${shown.join('; ')}${more}`;
}
