// A DXF drawing as one vector page: the engine reads the blocks, the bounds and the units; this
// class lays the drawing on paper at its plot scale (so a 48 m plan in millimetres is an A0-sized
// page, not 48,000 units wide) with the y axis flipped so that the drawing's north is up, and
// draws it as vectors at whatever zoom the canvas asks for.
import type { DxfGeometry } from '../../core/engine/annotations';
import type { Engine } from '../../core/engine/engine';
import { dxfUtf8 } from './cadBytes';
import { loadCadFont } from './cadFont';
import { BlockExtents, compose, paintCad, type Matrix, type Rect } from './cadPainter';
import { CadSnapIndex, type CadSnap } from './cadSnap';
import {
  checkPageIndex,
  context2d,
  defaultRenderScale,
  encodePage,
  rasterSize,
  type DocumentScale,
  type DrawingDocument,
  type PageSize,
  type RenderOptions,
  type RenderSurface,
  type VectorPaint,
} from './drawingDocument';

export class CadDocument implements DrawingDocument {
  readonly pageCount = 1;
  readonly size: PageSize;
  /** Drawing units → page units. */
  readonly toPage: Matrix;
  private readonly extents: BlockExtents;
  private snapIndex: CadSnapIndex | null = null;

  constructor(readonly geometry: DxfGeometry) {
    const { minX, minY, maxX, maxY } = geometry.bounds;
    const k = geometry.pointsPerUnit > 0 && Number.isFinite(geometry.pointsPerUnit) ? geometry.pointsPerUnit : 1;
    const height = Math.max(1, maxY - minY);
    this.size = { width: Math.max(1, maxX - minX) * k, height: height * k };
    this.toPage = { a: k, b: 0, c: 0, d: -k, e: -minX * k, f: (height + minY) * k };
    this.extents = new BlockExtents(geometry);
  }

  /** Parses DXF bytes with the engine; failures carry the reader's reason. */
  static open(bytes: Uint8Array, engine: Pick<Engine, 'readDxf'>): CadDocument {
    let outcome: ReturnType<Engine['readDxf']>;
    try {
      outcome = engine.readDxf(dxfUtf8(bytes));
    } catch (error) {
      // The engine ran out of memory or met bytes it cannot take: still the reader's failure text.
      throw new Error(`CadDocument: DXF parse failed — ${error instanceof Error ? error.message : String(error)}`);
    }
    if (outcome.status === 'error') throw new Error(`CadDocument: DXF parse failed — ${outcome.error}`);
    if (outcome.status === 'null') throw new Error('CadDocument: DXF parse returned null');
    return new CadDocument(outcome.drawing);
  }

  getPageSize(pageIndex: number): PageSize {
    checkPageIndex(pageIndex, this.pageCount);
    return this.size;
  }

  async renderPage(pageIndex: number, surface: RenderSurface, options: RenderOptions = {}): Promise<void> {
    checkPageIndex(pageIndex, this.pageCount);
    const scale = options.scale ?? defaultRenderScale();
    await loadCadFont();
    const { width, height } = rasterSize(this.size, scale);
    surface.width = width;
    surface.height = height;
    const ctx = context2d(surface);
    ctx.fillStyle = '#ffffff';
    ctx.fillRect(0, 0, width, height);
    const toDevice = compose({ a: scale, b: 0, c: 0, d: scale, e: 0, f: 0 }, this.toPage);
    paintCad(ctx, this.geometry, this.extents, toDevice, { pixelRatio: Math.max(0.5, Math.min(2, scale / 2)) });
  }

  /** The page's part inside `visible` (device pixels) under `pageToDevice`, on white paper. */
  paintVectors: VectorPaint = (ctx, pageToDevice, visible, pixelRatio) => {
    const page = devicePageRect(pageToDevice, this.size);
    const clip: Rect = {
      minX: Math.max(visible.minX, page.minX),
      minY: Math.max(visible.minY, page.minY),
      maxX: Math.min(visible.maxX, page.maxX),
      maxY: Math.min(visible.maxY, page.maxY),
    };
    if (clip.maxX <= clip.minX || clip.maxY <= clip.minY) return;
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.beginPath();
    ctx.rect(clip.minX, clip.minY, clip.maxX - clip.minX, clip.maxY - clip.minY);
    ctx.clip();
    ctx.fillStyle = '#ffffff';
    ctx.fillRect(clip.minX, clip.minY, clip.maxX - clip.minX, clip.maxY - clip.minY);
    paintCad(ctx, this.geometry, this.extents, compose(pageToDevice, this.toPage), { pixelRatio, visible: clip });
    ctx.restore();
  };

  /** The drawing's own scale: its units are known, so lengths need no calibration. */
  knownScale(): DocumentScale {
    // Page units per real millimetre: points per unit over millimetres per unit.
    return { pdfPointsPerMm: this.geometry.pointsPerUnit / this.geometry.mmPerUnit, denominator: this.geometry.scaleDenominator };
  }

  /** The nearest drawn vertex (placed through every insert) within `radius` page units. */
  snapPoint(point: { x: number; y: number }, radius: number): CadSnap | null {
    this.snapIndex ??= new CadSnapIndex(this.geometry, this.toPage);
    return this.snapIndex.nearest(point, radius);
  }

  pageToBase64(pageIndex: number, maxDim = 1600): Promise<string> {
    return encodePage(this, pageIndex, maxDim, 'image/png');
  }

  async getText(): Promise<string> {
    return '';
  }

  close(): void {
    this.snapIndex = null;
  }
}

function devicePageRect(m: Matrix, size: PageSize): Rect {
  const xs = [m.e, m.a * size.width + m.e, m.c * size.height + m.e, m.a * size.width + m.c * size.height + m.e];
  const ys = [m.f, m.b * size.width + m.f, m.d * size.height + m.f, m.b * size.width + m.d * size.height + m.f];
  return { minX: Math.min(...xs), minY: Math.min(...ys), maxX: Math.max(...xs), maxY: Math.max(...ys) };
}
