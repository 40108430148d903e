// A grid over the model space's own shapes and inserts by their extent in drawing units, so a tile
// visits only what lies under it instead of every item of a drawing of tens of thousands.
import { DXF_INSERT_STRIDE, DXF_SHAPE_STRIDE, type DxfBlockGeometry } from '../../core/engine/annotations';
import type { Rect } from './cadPainter';

/** Items per cell on average, and the grid's largest side. */
const ITEMS_PER_CELL = 8;
const MAX_SIDE = 256;

export interface IndexedItems {
  /** Shape numbers (not array offsets), ascending: the drawing order. */
  shapes: number[];
  inserts: number[];
}

export class ModelIndex {
  private readonly cells: number[][];
  private readonly side: number;
  private readonly box: Rect;
  private readonly stamp: Uint32Array;
  private query = 0;
  private readonly shapeCount: number;

  /** `shapeBox(i)` and `insertBox(k)` give each item's extent, null when it has none. */
  constructor(block: DxfBlockGeometry, shapeBox: (i: number) => Rect | null, insertBox: (k: number) => Rect | null) {
    this.shapeCount = block.shapes.length / DXF_SHAPE_STRIDE;
    const insertCount = block.inserts.length / DXF_INSERT_STRIDE;
    const boxes: (Rect | null)[] = [];
    for (let i = 0; i < this.shapeCount; i++) boxes.push(shapeBox(i));
    for (let k = 0; k < insertCount; k++) boxes.push(insertBox(k));
    const all: Rect = { minX: Infinity, minY: Infinity, maxX: -Infinity, maxY: -Infinity };
    for (const b of boxes) {
      if (!b) continue;
      all.minX = Math.min(all.minX, b.minX);
      all.minY = Math.min(all.minY, b.minY);
      all.maxX = Math.max(all.maxX, b.maxX);
      all.maxY = Math.max(all.maxY, b.maxY);
    }
    this.box = all.minX <= all.maxX ? all : { minX: 0, minY: 0, maxX: 1, maxY: 1 };
    this.side = Math.max(1, Math.min(MAX_SIDE, Math.ceil(Math.sqrt(boxes.length / ITEMS_PER_CELL))));
    this.cells = Array.from({ length: this.side * this.side }, () => []);
    this.stamp = new Uint32Array(boxes.length);
    boxes.forEach((b, id) => {
      if (!b) return;
      const [i0, j0, i1, j1] = this.span(b);
      for (let j = j0; j <= j1; j++) for (let i = i0; i <= i1; i++) this.cells[j * this.side + i]!.push(id);
    });
  }

  /** The shapes and inserts whose extent may meet `area` (drawing units), in drawing order. */
  within(area: Rect): IndexedItems {
    const out: IndexedItems = { shapes: [], inserts: [] };
    if (area.maxX < this.box.minX || area.minX > this.box.maxX || area.maxY < this.box.minY || area.minY > this.box.maxY) return out;
    this.query = (this.query + 1) >>> 0 || 1;
    const [i0, j0, i1, j1] = this.span(area);
    for (let j = j0; j <= j1; j++) {
      for (let i = i0; i <= i1; i++) {
        for (const id of this.cells[j * this.side + i]!) {
          if (this.stamp[id] === this.query) continue;
          this.stamp[id] = this.query;
          if (id < this.shapeCount) out.shapes.push(id);
          else out.inserts.push(id - this.shapeCount);
        }
      }
    }
    out.shapes.sort((a, b) => a - b);
    out.inserts.sort((a, b) => a - b);
    return out;
  }

  private span(r: Rect): [number, number, number, number] {
    const w = Math.max(1e-12, this.box.maxX - this.box.minX);
    const h = Math.max(1e-12, this.box.maxY - this.box.minY);
    const cell = (v: number, min: number, size: number) => Math.min(this.side - 1, Math.max(0, Math.floor(((v - min) / size) * this.side)));
    return [cell(r.minX, this.box.minX, w), cell(r.minY, this.box.minY, h), cell(r.maxX, this.box.minX, w), cell(r.maxY, this.box.minY, h)];
  }
}
