// The drawing's vertices placed through every insert, in page units, in a grid of cells for the
// nearest-point search of snapping. Built on first use: most views never snap.
import { DXF_INSERT_STRIDE, DXF_SHAPE_STRIDE, type DxfGeometry } from '../../core/engine/annotations';
import { compose, insertMatrix, type Matrix } from './cadPainter';

export interface CadSnap {
  x: number;
  y: number;
  /** Corners of closed outlines, ends and bends of open lines. */
  kind: 'endpoint' | 'corner';
}

/** Vertices kept at most; a larger drawing snaps to the first ones placed. */
const MAX_POINTS = 2_000_000;
const MAX_DEPTH = 64;

export class CadSnapIndex {
  private readonly xs: number[] = [];
  private readonly ys: number[] = [];
  private readonly corner: boolean[] = [];
  private readonly cells = new Map<string, number[]>();
  private readonly cell: number;

  constructor(geometry: DxfGeometry, toPage: Matrix) {
    this.collect(geometry, 0, toPage, 0);
    let minX = Infinity;
    let maxX = -Infinity;
    let minY = Infinity;
    let maxY = -Infinity;
    for (let i = 0; i < this.xs.length; i++) {
      minX = Math.min(minX, this.xs[i]!);
      maxX = Math.max(maxX, this.xs[i]!);
      minY = Math.min(minY, this.ys[i]!);
      maxY = Math.max(maxY, this.ys[i]!);
    }
    // About a few points per cell on average.
    const area = Math.max(1, (maxX - minX) * (maxY - minY));
    this.cell = Math.max(1e-6, Math.sqrt((area * 4) / Math.max(1, this.xs.length)));
    for (let i = 0; i < this.xs.length; i++) {
      const key = this.key(Math.floor(this.xs[i]! / this.cell), Math.floor(this.ys[i]! / this.cell));
      const bucket = this.cells.get(key);
      if (bucket) bucket.push(i);
      else this.cells.set(key, [i]);
    }
  }

  nearest(p: { x: number; y: number }, radius: number): CadSnap | null {
    let best = -1;
    let bestDistance = radius;
    const reach = Math.ceil(radius / this.cell);
    const cx = Math.floor(p.x / this.cell);
    const cy = Math.floor(p.y / this.cell);
    if (reach > 64) return null; // zoomed so far out that a snap would be meaningless
    for (let j = cy - reach; j <= cy + reach; j++) {
      for (let i = cx - reach; i <= cx + reach; i++) {
        for (const k of this.cells.get(this.key(i, j)) ?? []) {
          const d = Math.hypot(this.xs[k]! - p.x, this.ys[k]! - p.y);
          if (d <= bestDistance) {
            best = k;
            bestDistance = d;
          }
        }
      }
    }
    return best < 0 ? null : { x: this.xs[best]!, y: this.ys[best]!, kind: this.corner[best] ? 'corner' : 'endpoint' };
  }

  private key(i: number, j: number): string {
    return `${i},${j}`;
  }

  /** An arc's two ends (a door swing's tip); a circle's centre. */
  private arcEnds(points: Float64Array, first: number, m: Matrix): void {
    const [cx, cy, r] = [points[first * 2]!, points[first * 2 + 1]!, points[first * 2 + 2]!];
    const [start, sweep] = [points[first * 2 + 4]!, points[first * 2 + 5]!];
    const local: [number, number][] =
      sweep >= 360 ? [[cx, cy]] : [start, start + sweep].map((deg) => [cx + r * Math.cos((deg * Math.PI) / 180), cy + r * Math.sin((deg * Math.PI) / 180)]);
    for (const [x, y] of local) {
      this.xs.push(m.a * x + m.c * y + m.e);
      this.ys.push(m.b * x + m.d * y + m.f);
      this.corner.push(false);
    }
  }

  private collect(geometry: DxfGeometry, index: number, m: Matrix, depth: number): void {
    const block = geometry.blocks[index];
    if (!block) return;
    const { shapes, loops, points } = block;
    for (let s = 0; s + DXF_SHAPE_STRIDE <= shapes.length; s += DXF_SHAPE_STRIDE) {
      if (shapes[s + 1] !== 0) continue; // fills share their outlines' corners
      const closed = shapes[s + 2] === 1;
      for (let l = shapes[s + 3]!; l < shapes[s + 3]! + shapes[s + 4]!; l++) {
        const first = loops[l * 2]!;
        const count = loops[l * 2 + 1]!;
        if (shapes[s + 5] === 1) {
          this.arcEnds(points, first, m);
          continue;
        }
        for (let p = first; p < first + count; p++) {
          if (this.xs.length >= MAX_POINTS) return;
          const x = points[p * 2]!;
          const y = points[p * 2 + 1]!;
          this.xs.push(m.a * x + m.c * y + m.e);
          this.ys.push(m.b * x + m.d * y + m.f);
          this.corner.push(closed || (p !== first && p !== first + count - 1));
        }
      }
    }
    if (depth >= MAX_DEPTH) return;
    for (let k = 0; k + DXF_INSERT_STRIDE <= block.inserts.length; k += DXF_INSERT_STRIDE) {
      this.collect(geometry, block.inserts[k]!, compose(m, insertMatrix(block.inserts, k)), depth + 1);
    }
  }
}
