// Which markups lie under a page point. Outline hits come before inside hits, each topmost first,
// so a line over a translucent area wins and an unfilled shape is picked only on its outline.
import type { Annotation, Point } from '../annotations/annotation';
import { effectiveFillAlpha, isPlacedSymbol, type ReviewLook } from './markupColours';
import { boundingBox, boxContains, calloutBox, calloutLeaderStart, distance, distanceToSegment, growBox, insidePolygon } from './planeGeometry';

/** Screen pixels of pointer slack for picking. */
export const HIT_TOLERANCE_PX = 6;

type Hit = 'outline' | 'inside' | 'miss';

/**
 * `candidates` are the selectable annotations in draw order (last is topmost); `tolerance` is in
 * page units.
 */
export function hitTest(candidates: readonly Annotation[], p: Point, tolerance: number, reviews: ReadonlyMap<string, ReviewLook> = new Map()): string[] {
  const a = Math.max(tolerance, 0.0001);
  const outline: string[] = [];
  const inside: string[] = [];
  for (let i = candidates.length - 1; i >= 0; i--) {
    const candidate = candidates[i]!;
    if (candidate.status === 'rejected' || !near(candidate.geometry.points, p, a + 8)) continue;
    const hit = classify(candidate, p, a, reviews);
    if (hit === 'outline') outline.push(candidate.id);
    else if (hit === 'inside') inside.push(candidate.id);
  }
  return [...outline, ...inside];
}

/** Whether `p` lies within `reach` of the points' bounding box: every hit does. */
function near(points: readonly Point[], p: Point, reach: number): boolean {
  const box = boundingBox(points);
  if (!box) return false;
  return p.x >= box.x - reach && p.x <= box.x + box.width + reach && p.y >= box.y - reach && p.y <= box.y + box.height + reach;
}

function classify(an: Annotation, p: Point, a: number, reviews: ReadonlyMap<string, ReviewLook>): Hit {
  const points = an.geometry.points;
  if (points.length === 0) return 'miss';
  const fill = (): Hit => {
    const alpha = effectiveFillAlpha(an, reviews);
    if (alpha <= 0) return 'miss';
    return alpha >= 0.9 ? 'outline' : 'inside';
  };
  if (an.type === 'callout' && points.length >= 3) {
    const box = calloutBox(points);
    if (boxContains(growBox(box, a), p)) return 'outline';
    return distanceToSegment(p, points[0]!, calloutLeaderStart(points[0]!, box)) <= a ? 'outline' : 'miss';
  }
  if (isPlacedSymbol(an)) return boxContains(growBox(boundingBox(points)!, a), p) ? 'outline' : 'miss';
  switch (an.geometry.type) {
    case 'rect': {
      const box = boundingBox(points)!;
      if (!boxContains(growBox(box, a), p)) return 'miss';
      const edge = Math.min(Math.abs(p.x - box.x), Math.abs(p.x - (box.x + box.width)), Math.abs(p.y - box.y), Math.abs(p.y - (box.y + box.height)));
      if (edge <= a) return 'outline';
      return boxContains(box, p) ? fill() : 'miss';
    }
    case 'ellipse': {
      const box = boundingBox(points)!;
      const cx = box.x + box.width / 2;
      const cy = box.y + box.height / 2;
      const rx = Math.max(box.width / 2, 0.0001);
      const ry = Math.max(box.height / 2, 0.0001);
      const dx = p.x - cx;
      const dy = p.y - cy;
      const v = (dx / rx) ** 2 + (dy / ry) ** 2;
      const g = 2 * Math.sqrt(dx ** 2 / rx ** 4 + dy ** 2 / ry ** 4);
      const estimate = g === 0 ? Math.min(rx, ry) : Math.abs(v - 1) / g;
      if (estimate <= a) return 'outline';
      return v < 1 ? fill() : 'miss';
    }
    case 'polygon': {
      for (let i = 0; i < points.length; i++) {
        if (distanceToSegment(p, points[i]!, points[(i + 1) % points.length]!) <= a) return 'outline';
      }
      return points.length >= 3 && insidePolygon(p, points) ? fill() : 'miss';
    }
    case 'line': {
      if (points.length === 1) return distance(p, points[0]!) <= a ? 'outline' : 'miss';
      for (let i = 0; i + 1 < points.length; i++) {
        if (distanceToSegment(p, points[i]!, points[i + 1]!) <= a) return 'outline';
      }
      return 'miss';
    }
    case 'point':
      return distance(p, points[0]!) <= a + (an.type === 'text' ? 8 : 4) ? 'outline' : 'miss';
  }
  return 'miss';
}
