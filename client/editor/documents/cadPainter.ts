// Draws a parsed DXF drawing onto a 2D context through a matrix from drawing units to device
// pixels. Blocks are walked, not copied: an insert draws its block again under its own matrix.
// Strokes keep a screen width whatever the zoom (their weight in millimetres on a 96 dpi screen),
// patterned hatches are a light fill, text is set in the bundled Korean font, and what falls
// outside the visible area or is smaller than a pixel is skipped.
import {
  DXF_BY_BLOCK,
  DXF_INSERT_STRIDE,
  DXF_SHAPE_STRIDE,
  DxfFill,
  type DxfBlockGeometry,
  type DxfGeometry,
  type DxfStyle,
  type DxfTextRun,
} from '../../core/engine/annotations';
import { CAD_FONT_FAMILY } from './cadFont';
import { ModelIndex } from './cadIndex';
import type { DeviceRect, PageMatrix } from './drawingDocument';

type Context = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

// The page's own affine map and rectangle, under the names the painter uses.
export type Matrix = PageMatrix;
export type Rect = DeviceRect;

export function compose(o: Matrix, i: Matrix): Matrix {
  return {
    a: o.a * i.a + o.c * i.b,
    b: o.b * i.a + o.d * i.b,
    c: o.a * i.c + o.c * i.d,
    d: o.b * i.c + o.d * i.d,
    e: o.a * i.e + o.c * i.f + o.e,
    f: o.b * i.e + o.d * i.f + o.f,
  };
}

export function insertMatrix(inserts: Float64Array, base: number): Matrix {
  return { a: inserts[base + 1]!, b: inserts[base + 2]!, c: inserts[base + 3]!, d: inserts[base + 4]!, e: inserts[base + 5]!, f: inserts[base + 6]! };
}

/** Pixels per CSS pixel of a millimetre of line weight at 96 dpi. */
const PX_PER_MM = 96 / 25.4;
/** Patterned hatches are shown as their colour at this opacity. */
const PATTERN_ALPHA = 0.18;
/** The Korean font's cap height as a share of its em, to turn a DXF text height into a font size. */
const CAP_HEIGHT_EM = 0.72;
/** Texts and blocks smaller than this many device pixels are not drawn. */
const MIN_TEXT_PX = 2;
const MIN_BLOCK_PX = 0.5;
const MAX_DEPTH = 64;

const ALIGN: readonly CanvasTextAlign[] = ['left', 'center', 'right'];
const BASELINE: readonly CanvasTextBaseline[] = ['alphabetic', 'bottom', 'middle', 'top'];

function cssColour(color: number): string {
  return `#${(color & 0xffffff).toString(16).padStart(6, '0')}`;
}

/** Each block's extent in its own coordinates, its inserts included; computed once per drawing. */
export class BlockExtents {
  private readonly boxes: (Rect | null | undefined)[];
  constructor(private readonly geometry: DxfGeometry) {
    this.boxes = new Array<Rect | null | undefined>(geometry.blocks.length);
  }

  private model: ModelIndex | null = null;

  /** The grid of the model space's items, built on first use. */
  modelIndex(): ModelIndex {
    if (this.model) return this.model;
    const block = this.geometry.blocks[0]!;
    const shapeBox = (i: number): Rect | null => {
      const box: Rect = { minX: Infinity, minY: Infinity, maxX: -Infinity, maxY: -Infinity };
      forEachShapePoint(block, (x, y) => growRect(box, x, y), i);
      return box.minX <= box.maxX ? box : null;
    };
    const insertBox = (k: number): Rect | null => {
      const base = k * DXF_INSERT_STRIDE;
      const inner = this.of(block.inserts[base]!);
      return inner ? deviceBox(insertMatrix(block.inserts, base), inner) : null;
    };
    this.model = new ModelIndex(block, shapeBox, insertBox);
    return this.model;
  }

  of(index: number, depth = 0): Rect | null {
    const known = this.boxes[index];
    if (known !== undefined) return known;
    this.boxes[index] = null; // guards against a cycle while it is computed
    const block = this.geometry.blocks[index]!;
    const box: Rect = { minX: Infinity, minY: Infinity, maxX: -Infinity, maxY: -Infinity };
    const grow = (x: number, y: number) => {
      if (!Number.isFinite(x) || !Number.isFinite(y)) return;
      box.minX = Math.min(box.minX, x);
      box.minY = Math.min(box.minY, y);
      box.maxX = Math.max(box.maxX, x);
      box.maxY = Math.max(box.maxY, y);
    };
    forEachShapePoint(block, grow);
    for (const t of block.texts) {
      // A generous square around the run: its length is not known without a font.
      const reach = t.height * Math.max(1, t.text.length) * Math.max(1, t.widthFactor);
      grow(t.x - reach, t.y - reach);
      grow(t.x + reach, t.y + reach);
    }
    if (depth < MAX_DEPTH) {
      for (let k = 0; k + DXF_INSERT_STRIDE <= block.inserts.length; k += DXF_INSERT_STRIDE) {
        const inner = this.of(block.inserts[k]!, depth + 1);
        if (!inner) continue;
        const m = insertMatrix(block.inserts, k);
        for (const [x, y] of corners(inner)) grow(m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f);
      }
    }
    const result = box.minX <= box.maxX ? box : null;
    this.boxes[index] = result;
    return result;
  }
}

function growRect(box: Rect, x: number, y: number): void {
  if (!Number.isFinite(x) || !Number.isFinite(y)) return;
  box.minX = Math.min(box.minX, x);
  box.minY = Math.min(box.minY, y);
  box.maxX = Math.max(box.maxX, x);
  box.maxY = Math.max(box.maxY, y);
}

/** The points that bound each shape (or only shape `only`): its vertices, or for an arc the square around its circle. */
function forEachShapePoint(block: DxfBlockGeometry, visit: (x: number, y: number) => void, only?: number): void {
  const { shapes, loops, points } = block;
  const from = only === undefined ? 0 : only * DXF_SHAPE_STRIDE;
  const to = only === undefined ? shapes.length : from + DXF_SHAPE_STRIDE;
  for (let s = from; s + DXF_SHAPE_STRIDE <= to; s += DXF_SHAPE_STRIDE) {
    for (let l = shapes[s + 3]!; l < shapes[s + 3]! + shapes[s + 4]!; l++) {
      const first = loops[l * 2]!;
      const count = loops[l * 2 + 1]!;
      if (shapes[s + 5] === 1) {
        const [cx, cy, r] = [points[first * 2]!, points[first * 2 + 1]!, points[first * 2 + 2]!];
        visit(cx - r, cy - r);
        visit(cx + r, cy + r);
        continue;
      }
      for (let p = first; p < first + count; p++) visit(points[p * 2]!, points[p * 2 + 1]!);
    }
  }
}

function corners(r: Rect): [number, number][] {
  return [
    [r.minX, r.minY],
    [r.maxX, r.minY],
    [r.minX, r.maxY],
    [r.maxX, r.maxY],
  ];
}

/** The device-pixel box of `r` under `m`. */
function deviceBox(m: Matrix, r: Rect): Rect {
  const out: Rect = { minX: Infinity, minY: Infinity, maxX: -Infinity, maxY: -Infinity };
  for (const [x, y] of corners(r)) {
    const px = m.a * x + m.c * y + m.e;
    const py = m.b * x + m.d * y + m.f;
    out.minX = Math.min(out.minX, px);
    out.minY = Math.min(out.minY, py);
    out.maxX = Math.max(out.maxX, px);
    out.maxY = Math.max(out.maxY, py);
  }
  return out;
}

/** The drawing-unit box that `m` maps onto the device box `r` (m must be invertible). */
function drawingRect(m: Matrix, r: Rect): Rect {
  const det = m.a * m.d - m.b * m.c;
  if (!det) return { minX: -Infinity, minY: -Infinity, maxX: Infinity, maxY: Infinity };
  const inverse: Matrix = { a: m.d / det, b: -m.b / det, c: -m.c / det, d: m.a / det, e: (m.c * m.f - m.d * m.e) / det, f: (m.b * m.e - m.a * m.f) / det };
  return deviceBox(inverse, r);
}

function overlaps(a: Rect, b: Rect): boolean {
  return a.maxX >= b.minX && a.minX <= b.maxX && a.maxY >= b.minY && a.minY <= b.maxY;
}

export interface PaintOptions {
  /** Device pixels per CSS pixel: line weights and the smallest text are in CSS pixels. */
  pixelRatio: number;
  /** The device-pixel area to cover; everything when absent. */
  visible?: Rect;
}

/** Paints the model space (block 0) under `toDevice` (drawing units → device pixels). */
export function paintCad(ctx: Context, geometry: DxfGeometry, extents: BlockExtents, toDevice: Matrix, options: PaintOptions): void {
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.lineJoin = 'round';
  ctx.lineCap = 'round';
  const painter = new Painter(ctx, geometry, extents, options);
  painter.block(0, toDevice, 0x000000, 0);
  ctx.restore();
}

class Painter {
  constructor(
    private readonly ctx: Context,
    private readonly geometry: DxfGeometry,
    private readonly extents: BlockExtents,
    private readonly options: PaintOptions,
  ) {}

  block(index: number, m: Matrix, inherited: number, depth: number): void {
    const block = this.geometry.blocks[index];
    if (!block) return;
    const visible = this.options.visible;
    // The model space is visited through its grid: only what lies under the visible area.
    const items = index === 0 && visible ? this.extents.modelIndex().within(drawingRect(m, visible)) : null;
    this.shapes(block, m, inherited, index === 0 ? visible : undefined, items?.shapes);
    this.texts(block, m, inherited);
    if (depth >= MAX_DEPTH) return;
    const insertCount = items ? items.inserts.length : block.inserts.length / DXF_INSERT_STRIDE;
    for (let n = 0; n < insertCount; n++) {
      const k = (items ? items.inserts[n]! : n) * DXF_INSERT_STRIDE;
      const child = block.inserts[k]!;
      const box = this.extents.of(child);
      if (!box) continue;
      const placed = compose(m, insertMatrix(block.inserts, k));
      const onScreen = deviceBox(placed, box);
      if (visible && !overlaps(onScreen, visible)) continue;
      if (onScreen.maxX - onScreen.minX < MIN_BLOCK_PX && onScreen.maxY - onScreen.minY < MIN_BLOCK_PX) continue;
      const color = this.geometry.styles[block.inserts[k + 7]!]?.color ?? DXF_BY_BLOCK;
      this.block(child, placed, color === DXF_BY_BLOCK ? inherited : color, depth + 1);
    }
  }

  /**
   * Strokes run together while their style stays the same (one stroke for a block's lines instead
   * of one per line); fills are drawn one by one. `only` picks shapes by number (the model grid).
   */
  private shapes(block: DxfBlockGeometry, m: Matrix, inherited: number, visible?: Rect, only?: readonly number[]): void {
    const { ctx } = this;
    const { shapes, loops, points } = block;
    const unit = Math.sqrt(Math.abs(m.a * m.d - m.b * m.c));
    const count = only ? only.length : shapes.length / DXF_SHAPE_STRIDE;
    let open = -1;
    const flush = () => {
      if (open >= 0) this.stroke(this.geometry.styles[open], inherited, unit);
      open = -1;
    };
    for (let n = 0; n < count; n++) {
      const s = (only ? only[n]! : n) * DXF_SHAPE_STRIDE;
      const styleIndex = shapes[s]!;
      const fill = shapes[s + 1]! as DxfFill;
      const closed = shapes[s + 2] === 1;
      const firstLoop = shapes[s + 3]!;
      const loopCount = shapes[s + 4]!;
      if (fill !== DxfFill.None || styleIndex !== open) {
        flush();
        ctx.beginPath();
      }
      if (shapes[s + 5] === 1) {
        this.arcPath(points, loops[firstLoop * 2]!, m, visible);
        open = styleIndex;
        continue;
      }
      for (let l = firstLoop; l < firstLoop + loopCount; l++) {
        const first = loops[l * 2]!;
        const total = loops[l * 2 + 1]!;
        for (let p = first; p < first + total; p++) {
          const x = points[p * 2]!;
          const y = points[p * 2 + 1]!;
          const px = m.a * x + m.c * y + m.e;
          const py = m.b * x + m.d * y + m.f;
          if (p === first) ctx.moveTo(px, py);
          else ctx.lineTo(px, py);
        }
        if (closed || fill !== DxfFill.None) ctx.closePath();
      }
      if (fill === DxfFill.None) {
        open = styleIndex;
        continue;
      }
      const style = this.geometry.styles[styleIndex];
      const color = !style || style.color === DXF_BY_BLOCK ? inherited : style.color;
      ctx.fillStyle = cssColour(color);
      ctx.globalAlpha = fill === DxfFill.Pattern ? PATTERN_ALPHA : 1;
      ctx.fill('evenodd');
      ctx.globalAlpha = 1;
    }
    flush();
    ctx.setLineDash([]);
  }

  /**
   * Adds an arc shape's curve to the path: built under the block's matrix (so a mirrored or
   * stretched insert bends it as it should) and stroked later without it. False when off view.
   */
  private arcPath(points: Float64Array, first: number, m: Matrix, visible?: Rect): boolean {
    const { ctx } = this;
    const cx = points[first * 2]!;
    const cy = points[first * 2 + 1]!;
    const r = points[first * 2 + 2]!;
    const start = points[first * 2 + 4]!;
    const sweep = points[first * 2 + 5]!;
    if (visible && !overlaps(deviceBox(m, { minX: cx - r, minY: cy - r, maxX: cx + r, maxY: cy + r }), visible)) return false;
    const toRad = Math.PI / 180;
    ctx.setTransform(m.a, m.b, m.c, m.d, m.e, m.f);
    ctx.moveTo(cx + r * Math.cos(start * toRad), cy + r * Math.sin(start * toRad));
    ctx.arc(cx, cy, r, start * toRad, (start + sweep) * toRad, false);
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    return true;
  }

  private stroke(style: DxfStyle | undefined, inherited: number, unit: number): void {
    const { ctx } = this;
    const color = !style || style.color === DXF_BY_BLOCK ? inherited : style.color;
    ctx.strokeStyle = cssColour(color);
    ctx.lineWidth = Math.max(0.5, (style?.weightMm ?? 0.25) * PX_PER_MM * 0.5) * this.options.pixelRatio;
    const dash = style?.dash;
    if (dash && dash.length >= 2) {
      // Dots (0) become short dashes, gaps are positive lengths; all in device pixels.
      const pattern = Array.from(dash, (d) => Math.max(Math.abs(d) * unit, d === 0 ? 1 : 0.5));
      const whole = pattern.reduce((a, b) => a + b, 0);
      ctx.setLineDash(whole > 3 ? pattern : []);
    } else {
      ctx.setLineDash([]);
    }
    ctx.stroke();
  }

  private texts(block: DxfBlockGeometry, m: Matrix, inherited: number): void {
    for (const run of block.texts) this.text(run, m, inherited);
  }

  private text(run: DxfTextRun, m: Matrix, inherited: number): void {
    const { ctx } = this;
    const r = (run.rotation * Math.PI) / 180;
    const dx = Math.cos(r);
    const dy = Math.sin(r);
    // The run's reading direction and its up direction on the device.
    const ax = m.a * dx + m.c * dy;
    const ay = m.b * dx + m.d * dy;
    const ux = m.a * -dy + m.c * dx;
    const uy = m.b * -dy + m.d * dx;
    const heightPx = run.height * Math.hypot(ux, uy);
    if (!(heightPx >= MIN_TEXT_PX * this.options.pixelRatio)) return;
    const x = m.a * run.x + m.c * run.y + m.e;
    const y = m.b * run.x + m.d * run.y + m.f;
    const visible = this.options.visible;
    const reach = heightPx * Math.max(1, run.text.length) * Math.max(1, run.widthFactor);
    if (visible && (x + reach < visible.minX || x - reach > visible.maxX || y + reach < visible.minY || y - reach > visible.maxY)) return;
    const style = this.geometry.styles[run.style];
    const color = !style || style.color === DXF_BY_BLOCK ? inherited : style.color;
    ctx.save();
    ctx.translate(x, y);
    // Letters are never mirrored: the run reads along its direction with its top to the left of it.
    ctx.rotate(Math.atan2(ay, ax));
    ctx.scale(run.widthFactor > 0 ? run.widthFactor : 1, 1);
    ctx.fillStyle = cssColour(color);
    ctx.font = `${heightPx / CAP_HEIGHT_EM}px ${CAD_FONT_FAMILY}`;
    ctx.textAlign = ALIGN[run.align] ?? 'left';
    ctx.textBaseline = BASELINE[run.baseline] ?? 'alphabetic';
    ctx.fillText(run.text, 0, 0);
    ctx.restore();
  }
}
