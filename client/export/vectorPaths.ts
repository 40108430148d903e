// SVG-style path texts for the exported shapes, in page units with the origin at the top-left (the
// writer flips them): plain polygons, revision-cloud outlines and arrowhead triangles.
import type { Point } from '../editor/annotations/annotation';

export const CLOUD_ARC_SIZE = 8;
export const ARROWHEAD_SIZE = 10;

/** Integral numbers as integers, others with 3 decimals. */
export function pathNumber(v: number): string {
  return Number.isInteger(v) ? String(v) : v.toFixed(3);
}

const pt = (p: Point) => `${pathNumber(p.x)} ${pathNumber(p.y)}`;

export function polygonPath(points: readonly Point[]): string {
  if (points.length === 0) return '';
  return ['M', pt(points[0]!), ...points.slice(1).flatMap((p) => ['L', pt(p)]), 'Z'].join(' ');
}

/** Closed scalloped outline: every edge split into chords of about 2 × arc size, bulging away from the centre. */
export function cloudPath(vertices: readonly Point[], arcSize = CLOUD_ARC_SIZE): string {
  if (vertices.length === 0) return '';
  const n = vertices.length;
  const c = { x: vertices.reduce((s, p) => s + p.x, 0) / n, y: vertices.reduce((s, p) => s + p.y, 0) / n };
  const tokens: string[] = ['M', pt(vertices[0]!)];
  for (let i = 0; i < n; i++) {
    const a = vertices[i]!;
    const b = vertices[(i + 1) % n]!;
    const raw = Math.hypot(b.x - a.x, b.y - a.y);
    const length = raw === 0 ? 1 : raw;
    // Math.round rounds halves up, as the arc count wants.
    const arcs = Math.max(1, Math.round(length / (2 * arcSize)));
    const u = { x: (b.x - a.x) / length, y: (b.y - a.y) / length };
    const m = { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 };
    const v = { x: u.y, y: -u.x };
    const sweep = (m.x - c.x) * v.x + (m.y - c.y) * v.y >= 0 ? 1 : 0;
    const chord = length / arcs;
    const r = pathNumber(chord / 2);
    for (let j = 1; j <= arcs; j++) {
      tokens.push('A', r, r, '0', '0', String(sweep), pt({ x: a.x + u.x * chord * j, y: a.y + u.y * chord * j }));
    }
  }
  tokens.push('Z');
  return tokens.join(' ');
}

/** The filled triangle of an arrowhead at `tip` for a shaft coming from `from`. */
export function arrowheadTriangle(from: Point, tip: Point, size = ARROWHEAD_SIZE): [Point, Point, Point] {
  const raw = Math.hypot(tip.x - from.x, tip.y - from.y);
  const length = raw === 0 ? 1 : raw;
  const u = { x: (tip.x - from.x) / length, y: (tip.y - from.y) / length };
  const base = { x: tip.x - u.x * size, y: tip.y - u.y * size };
  const perp = { x: -u.y, y: u.x };
  const half = 0.5 * size;
  return [tip, { x: base.x + perp.x * half, y: base.y + perp.y * half }, { x: base.x - perp.x * half, y: base.y - perp.y * half }];
}

export function boundingBox(points: readonly Point[]): { x: number; y: number; width: number; height: number } {
  const xs = points.map((p) => p.x);
  const ys = points.map((p) => p.y);
  const x = Math.min(...xs);
  const y = Math.min(...ys);
  return { x, y, width: Math.max(...xs) - x, height: Math.max(...ys) - y };
}

export function centroid(points: readonly Point[]): Point {
  const n = Math.max(1, points.length);
  return { x: points.reduce((s, p) => s + p.x, 0) / n, y: points.reduce((s, p) => s + p.y, 0) / n };
}
