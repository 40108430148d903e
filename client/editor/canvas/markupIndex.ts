// A uniform grid over page units that finds the markups whose drawing may reach a rectangle of the
// screen, in drawing order. Each markup is entered with its points' box; what its drawing adds
// around that box in screen pixels (labels, heads, badges) is its reach, checked at query time
// because it does not scale with the zoom.
import type { Annotation } from '../annotations/annotation';
import type { Box } from '../kernels/planeGeometry';

/** Screen pixels a markup's drawing may reach beyond its points' box, per side. */
export interface Reach {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

interface Entry {
  annotation: Annotation;
  order: number;
  minX: number;
  minY: number;
  maxX: number;
  maxY: number;
  reach: Reach;
  seen: number;
}

/** Page units per grid cell: about a quarter of an A4 page's width. */
const CELL = 128;
/** A markup spanning more cells than this, or lying far off any page, is checked on every query. */
const MAX_CELLS_PER_MARKUP = 1024;
const CELL_LIMIT = 0xfffff;

export class MarkupIndex {
  private readonly cells = new Map<number, Entry[]>();
  private readonly entries: Entry[] = [];
  private readonly loose: Entry[] = [];
  private maxReach: Reach = { left: 0, top: 0, right: 0, bottom: 0 };
  private stamp = 0;

  /** Markups without points are left out; `reachOf` gives each one's reach in screen pixels. */
  constructor(annotations: readonly Annotation[], reachOf: (a: Annotation) => Reach) {
    annotations.forEach((annotation, order) => {
      const points = annotation.geometry.points;
      if (points.length === 0) return;
      let minX = Infinity;
      let minY = Infinity;
      let maxX = -Infinity;
      let maxY = -Infinity;
      for (const p of points) {
        if (p.x < minX) minX = p.x;
        if (p.x > maxX) maxX = p.x;
        if (p.y < minY) minY = p.y;
        if (p.y > maxY) maxY = p.y;
      }
      // Points that are not numbers cannot be placed; such a markup draws nothing anyway.
      if (!Number.isFinite(minX + minY + maxX + maxY)) return;
      const reach = reachOf(annotation);
      const entry: Entry = { annotation, order, minX, minY, maxX, maxY, reach, seen: 0 };
      this.entries.push(entry);
      this.maxReach = {
        left: Math.max(this.maxReach.left, reach.left),
        top: Math.max(this.maxReach.top, reach.top),
        right: Math.max(this.maxReach.right, reach.right),
        bottom: Math.max(this.maxReach.bottom, reach.bottom),
      };
      const cells = (cell(maxX) - cell(minX) + 1) * (cell(maxY) - cell(minY) + 1);
      const far = Math.max(Math.abs(cell(minX)), Math.abs(cell(maxX)), Math.abs(cell(minY)), Math.abs(cell(maxY))) > CELL_LIMIT;
      if (cells > MAX_CELLS_PER_MARKUP || far) {
        this.loose.push(entry);
        return;
      }
      for (let cy = cell(minY); cy <= cell(maxY); cy += 1) {
        for (let cx = cell(minX); cx <= cell(maxX); cx += 1) {
          const key = cellKey(cx, cy);
          const list = this.cells.get(key);
          if (list) list.push(entry);
          else this.cells.set(key, [entry]);
        }
      }
    });
  }

  get size(): number {
    return this.entries.length;
  }

  /**
   * The markups whose drawing at `zoom` (screen pixels per page unit) may reach `view`, a rectangle
   * in screen pixels relative to the page's top-left corner, in their order in the list.
   */
  query(view: Box, zoom: number): Annotation[] {
    const stamp = ++this.stamp;
    const reach = this.maxReach;
    // Page units that any markup's reach could bring into the view.
    const x0 = (view.x - reach.right) / zoom;
    const x1 = (view.x + view.width + reach.left) / zoom;
    const y0 = (view.y - reach.bottom) / zoom;
    const y1 = (view.y + view.height + reach.top) / zoom;
    const found = this.loose.filter((entry) => reaches(entry, view, zoom));
    const cellsAcross = (cell(x1) - cell(x0) + 1) * (cell(y1) - cell(y0) + 1);
    if (cellsAcross > this.cells.size) {
      return this.entries.filter((entry) => reaches(entry, view, zoom)).map((entry) => entry.annotation);
    }
    for (const entry of found) entry.seen = stamp;
    for (let cy = cell(y0); cy <= cell(y1); cy += 1) {
      for (let cx = cell(x0); cx <= cell(x1); cx += 1) {
        const list = this.cells.get(cellKey(cx, cy));
        if (!list) continue;
        for (const entry of list) {
          if (entry.seen === stamp) continue;
          entry.seen = stamp;
          if (reaches(entry, view, zoom)) found.push(entry);
        }
      }
    }
    found.sort((a, b) => a.order - b.order);
    return found.map((entry) => entry.annotation);
  }
}

function reaches(entry: Entry, view: Box, zoom: number): boolean {
  const { reach } = entry;
  return (
    entry.maxX * zoom + reach.right >= view.x &&
    entry.minX * zoom - reach.left <= view.x + view.width &&
    entry.maxY * zoom + reach.bottom >= view.y &&
    entry.minY * zoom - reach.top <= view.y + view.height
  );
}

function cell(value: number): number {
  return Math.floor(value / CELL);
}

// Distinct keys for cells within CELL_LIMIT of the origin each way.
function cellKey(cx: number, cy: number): number {
  return (cx + 0x100000) * 0x200000 + (cy + 0x100000);
}
