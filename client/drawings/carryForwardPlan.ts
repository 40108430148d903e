// Which of the previous version's embedded markups a new file would receive, and how they move:
// markups the new file already holds (by id or carriedFrom) are not counted again; a rotated page
// carries nothing; a page of another size scales every point.
import type { Annotation } from '../editor/annotations/annotation';

export interface PageFrame {
  width: number;
  height: number;
  /** Degrees, any multiple of 90. */
  rotation: number;
}

export type CarryFlag = 'scale-adjusted' | 'rotation-mismatch';

export interface CarryPlan {
  annotations: Annotation[];
  count: number;
  flag: CarryFlag | null;
}

const SCALE_TOLERANCE = 0.000001;

const normalised = (degrees: number) => (((Math.round(degrees / 90) * 90) % 360) + 360) % 360;

function freshId(now: number): string {
  let random = '';
  while (random.length < 7) random += Math.floor(Math.random() * 36).toString(36);
  return `carry_${now}_${random}`;
}

/** Ids present in a file's embedded list: each record's id and the id it was carried from. */
export function presentIds(annotations: readonly Annotation[]): Set<string> {
  const ids = new Set<string>();
  for (const a of annotations) {
    ids.add(a.id);
    const from = (a as { carriedFrom?: unknown }).carriedFrom;
    if (typeof from === 'string') ids.add(from);
  }
  return ids;
}

export function planCarryForward(
  previous: readonly Annotation[],
  present: ReadonlySet<string>,
  oldPage: PageFrame,
  newPage: PageFrame,
  now = Date.now(),
): CarryPlan {
  if (previous.length === 0) return { annotations: [], count: 0, flag: null };
  if (normalised(oldPage.rotation) !== normalised(newPage.rotation)) return { annotations: [], count: 0, flag: 'rotation-mismatch' };
  const sx = oldPage.width === 0 ? 1 : newPage.width / oldPage.width;
  const sy = oldPage.height === 0 ? 1 : newPage.height / oldPage.height;
  const annotations = previous
    .filter((a) => !present.has(a.id))
    .map((a) => ({
      ...a,
      id: freshId(now),
      carriedFrom: a.id,
      geometry: { ...a.geometry, points: (a.geometry?.points ?? []).map((p) => ({ ...p, x: p.x * sx, y: p.y * sy })) },
    })) as Annotation[];
  const scaled = Math.abs(sx - 1) > SCALE_TOLERANCE || Math.abs(sy - 1) > SCALE_TOLERANCE;
  return { annotations, count: annotations.length, flag: scaled && annotations.length > 0 ? 'scale-adjusted' : null };
}
