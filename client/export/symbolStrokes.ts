// A placed symbol's drawing (SVG inner markup in a 100 × 100 box) as straight segments in page units,
// so that the export can draw it with plain lines. Only line, rect and path are read.
import type { Point } from '../editor/annotations/annotation';

export interface SymbolStroke {
  from: Point;
  to: Point;
  width: number;
}

interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

const ELEMENT = /<(line|rect|path)\b([^>]*)>/gi;
const ATTRIBUTE = /([a-zA-Z_:][-\w:.]*)\s*=\s*("([^"]*)"|'([^']*)')/g;

function attributes(text: string): Map<string, string> {
  const out = new Map<string, string>();
  for (const m of text.matchAll(ATTRIBUTE)) out.set(m[1]!.toLowerCase(), m[3] ?? m[4] ?? '');
  return out;
}

function num(attrs: Map<string, string>, name: string): number | null {
  const raw = attrs.get(name);
  if (raw === undefined || raw.trim() === '') return null;
  const v = Number(raw);
  return Number.isFinite(v) ? v : null;
}

export function symbolStrokes(svgBody: string, box: Box): SymbolStroke[] {
  const map = (p: Point): Point => ({ x: box.x + (p.x * box.width) / 100, y: box.y + (p.y * box.height) / 100 });
  const out: SymbolStroke[] = [];
  for (const m of svgBody.matchAll(ELEMENT)) {
    const kind = m[1]!.toLowerCase();
    const attrs = attributes(m[2]!);
    const width = ((num(attrs, 'stroke-width') ?? 1) * (box.width + box.height)) / 200;
    const chain = (points: Point[], closed = false) => {
      const ring = closed ? [...points, points[0]!] : points;
      for (let i = 0; i + 1 < ring.length; i++) out.push({ from: map(ring[i]!), to: map(ring[i + 1]!), width });
    };
    if (kind === 'line') {
      const [x1, y1, x2, y2] = ['x1', 'y1', 'x2', 'y2'].map((n) => num(attrs, n));
      if (x1 == null || y1 == null || x2 == null || y2 == null) continue;
      chain([
        { x: x1, y: y1 },
        { x: x2, y: y2 },
      ]);
    } else if (kind === 'rect') {
      const [x, y, w, h] = ['x', 'y', 'width', 'height'].map((n) => num(attrs, n));
      if (x == null || y == null || w == null || h == null) continue;
      chain(
        [
          { x, y },
          { x: x + w, y },
          { x: x + w, y: y + h },
          { x, y: y + h },
        ],
        true,
      );
    } else {
      const d = attrs.get('d');
      if (!d) continue;
      chain(flattenPath(d));
    }
  }
  return out;
}

const ARC_STEPS = 16;
const ARGS: Record<string, number> = { m: 2, l: 2, h: 1, v: 1, a: 7, z: 0 };

/** The points along a path's `d`: M, L, H, V, A and Z (both cases); other commands are skipped with their numbers. */
export function flattenPath(d: string): Point[] {
  const tokens = d.match(/[a-zA-Z]|[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?/g) ?? [];
  const points: Point[] = [];
  let cur: Point = { x: 0, y: 0 };
  let first: Point | null = null;
  let i = 0;
  let command = '';
  while (i < tokens.length) {
    const t = tokens[i]!;
    if (/^[a-zA-Z]$/.test(t)) {
      command = t;
      i++;
      if (command.toLowerCase() === 'z') {
        if (first) points.push({ ...first });
        continue;
      }
      if (!(command.toLowerCase() in ARGS)) {
        while (i < tokens.length && !/^[a-zA-Z]$/.test(tokens[i]!)) i++;
        continue;
      }
    }
    const lower = command.toLowerCase();
    const count = ARGS[lower];
    if (count === undefined || count === 0) {
      i++;
      continue;
    }
    if (i + count > tokens.length) break;
    const n = tokens.slice(i, i + count).map(Number);
    if (n.some((v) => !Number.isFinite(v))) break;
    i += count;
    const rel = command !== command.toUpperCase();
    const at = (x: number, y: number): Point => (rel ? { x: cur.x + x, y: cur.y + y } : { x, y });
    let next: Point;
    switch (lower) {
      case 'm':
      case 'l':
        next = at(n[0]!, n[1]!);
        break;
      case 'h':
        next = { x: rel ? cur.x + n[0]! : n[0]!, y: cur.y };
        break;
      case 'v':
        next = { x: cur.x, y: rel ? cur.y + n[0]! : n[0]! };
        break;
      default: {
        next = at(n[5]!, n[6]!);
        points.push(...arcPoints(cur, next, n[0]!, n[1]!, n[2]!, n[3]! !== 0, n[4]! !== 0));
        cur = next;
        first ??= next;
        continue;
      }
    }
    points.push(next);
    first ??= next;
    cur = next;
    // After a moveto, further pairs are linetos of the same case.
    if (command === 'M') command = 'L';
    else if (command === 'm') command = 'l';
  }
  return points;
}

/** Endpoint-form elliptical arc as points after `from`, converted to centre form as SVG does. */
function arcPoints(from: Point, to: Point, rxIn: number, ryIn: number, rotation: number, large: boolean, sweep: boolean): Point[] {
  let rx = Math.abs(rxIn);
  let ry = Math.abs(ryIn);
  if (rx === 0 || ry === 0 || (from.x === to.x && from.y === to.y)) return [to];
  const phi = (rotation * Math.PI) / 180;
  const cos = Math.cos(phi);
  const sin = Math.sin(phi);
  const dx = (from.x - to.x) / 2;
  const dy = (from.y - to.y) / 2;
  const x1 = cos * dx + sin * dy;
  const y1 = -sin * dx + cos * dy;
  const lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
  if (lambda > 1) {
    rx *= Math.sqrt(lambda);
    ry *= Math.sqrt(lambda);
  }
  const num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
  const den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  let k = Math.sqrt(Math.max(0, num / den));
  if (large === sweep) k = -k;
  const cx1 = (k * rx * y1) / ry;
  const cy1 = (-k * ry * x1) / rx;
  const cx = cos * cx1 - sin * cy1 + (from.x + to.x) / 2;
  const cy = sin * cx1 + cos * cy1 + (from.y + to.y) / 2;
  const angle = (ux: number, uy: number, vx: number, vy: number) => {
    const a = Math.atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    return a;
  };
  const theta1 = angle(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
  let delta = angle((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
  if (!sweep && delta > 0) delta -= 2 * Math.PI;
  else if (sweep && delta < 0) delta += 2 * Math.PI;
  const out: Point[] = [];
  for (let s = 1; s <= ARC_STEPS; s++) {
    const t = theta1 + (delta * s) / ARC_STEPS;
    const ex = rx * Math.cos(t);
    const ey = ry * Math.sin(t);
    out.push({ x: cos * ex - sin * ey + cx, y: sin * ex + cos * ey + cy });
  }
  // The last point is the end point itself, free of rounding.
  out[out.length - 1] = to;
  return out;
}
