// The revision cloud's scalloped outline: each edge split into chords of about 2r, each chord
// bulging outward (away from the centroid) as a half circle.
import type { Point } from '../annotations/annotation';

export interface Scallop {
  centre: Point;
  radius: number;
  /** Start and end angles for `arc`, drawn clockwise or not as `anticlockwise` says. */
  start: number;
  end: number;
  anticlockwise: boolean;
}

export function scallops(vertices: readonly Point[], r: number, closed: boolean): Scallop[] {
  if (vertices.length < 2) return [];
  const centroid = {
    x: vertices.reduce((s, p) => s + p.x, 0) / vertices.length,
    y: vertices.reduce((s, p) => s + p.y, 0) / vertices.length,
  };
  const out: Scallop[] = [];
  const edges = closed ? vertices.length : vertices.length - 1;
  for (let i = 0; i < edges; i++) {
    const a = vertices[i]!;
    const b = vertices[(i + 1) % vertices.length]!;
    const length = Math.hypot(b.x - a.x, b.y - a.y);
    if (length === 0) continue;
    const n = Math.max(1, Math.round(length / (2 * r)));
    const angle = Math.atan2(b.y - a.y, b.x - a.x);
    // The bulge side: the edge normal that points away from the centroid.
    const mid = { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 };
    const normal = { x: -(b.y - a.y) / length, y: (b.x - a.x) / length };
    const outward = (mid.x - centroid.x) * normal.x + (mid.y - centroid.y) * normal.y >= 0;
    for (let k = 0; k < n; k++) {
      const t = (k + 0.5) / n;
      out.push({
        centre: { x: a.x + (b.x - a.x) * t, y: a.y + (b.y - a.y) * t },
        radius: length / n / 2,
        start: angle + Math.PI,
        end: angle,
        // From the chord's start around the outward side to its end.
        anticlockwise: outward,
      });
    }
  }
  return out;
}
