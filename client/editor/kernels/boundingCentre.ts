// Where the canvas centres to show a markup: the middle of its points' bounding box.
import type { Annotation, Point } from '../annotations/annotation';

export function boundingCentre(a: Pick<Annotation, 'geometry'>): Point | null {
  const points = a.geometry?.points ?? [];
  if (points.length === 0) return null;
  const xs = points.map((p) => p.x);
  const ys = points.map((p) => p.y);
  return { x: (Math.min(...xs) + Math.max(...xs)) / 2, y: (Math.min(...ys) + Math.max(...ys)) / 2 };
}
