// Snapping of drawing input: markup vertices first, then the drawing's ink, else Shift's 45° steps.
// Everything is in screen pixels here; the caller converts.
import type { Annotation, Point } from '../annotations/annotation';

export type ContentSnapKind = 'intersection' | 'corner' | 'endpoint' | 'edge';
export type SnapKind = 'markup' | ContentSnapKind;

export interface SnapResult {
  point: Point;
  snapPoint: Point | null;
  snapKind: SnapKind | null;
}

export const MARKUP_SNAP_PX = 10;

export interface ContentCandidate {
  point: Point;
  kind: ContentSnapKind;
  distance: number;
}

export interface SnapInput {
  /** The current page's annotations of the active file. */
  annotations: readonly Annotation[];
  toScreen(p: Point): Point;
  previous?: Point | null;
  shift?: boolean;
  excludeId?: string | null;
  /** The content snap near the pointer, when content snapping is on (screen point). */
  content?: ((p: Point) => ContentCandidate | null) | null;
}

export function snap(p: Point, input: SnapInput): SnapResult {
  const vertex = nearestVertex(p, input);
  if (vertex) return { point: vertex, snapPoint: vertex, snapKind: 'markup' };
  const content = input.content?.(p);
  if (content) return { point: content.point, snapPoint: content.point, snapKind: content.kind };
  if (input.shift && input.previous) return { point: constrain45(input.previous, p), snapPoint: null, snapKind: null };
  return { point: p, snapPoint: null, snapKind: null };
}

function nearestVertex(p: Point, input: SnapInput): Point | null {
  let best: Point | null = null;
  let bestDistance = MARKUP_SNAP_PX;
  for (const a of input.annotations) {
    if (a.status === 'rejected' || a.id === input.excludeId) continue;
    const points = a.geometry.type === 'point' ? a.geometry.points.slice(0, 1) : a.geometry.points;
    for (const v of points) {
      const s = input.toScreen(v);
      const d = Math.hypot(s.x - p.x, s.y - p.y);
      // On equal distance the later vertex wins.
      if (d <= bestDistance) {
        best = s;
        bestDistance = d;
      }
    }
  }
  return best;
}

/** Keeps the distance from `from` and rounds the direction to a multiple of 45°. */
export function constrain45(from: Point, to: Point): Point {
  const dx = to.x - from.x;
  const dy = to.y - from.y;
  const length = Math.hypot(dx, dy);
  const angle = Math.round(Math.atan2(dy, dx) / (Math.PI / 4)) * (Math.PI / 4);
  return { x: from.x + length * Math.cos(angle), y: from.y + length * Math.sin(angle) };
}

/** Both sides equal to the larger offset, keeping the drag's signs (zero counts as positive). */
export function constrainSquare(from: Point, to: Point): Point {
  const dx = to.x - from.x;
  const dy = to.y - from.y;
  const side = Math.max(Math.abs(dx), Math.abs(dy));
  return { x: from.x + (dx < 0 ? -side : side), y: from.y + (dy < 0 ? -side : side) };
}
