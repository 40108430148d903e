// A DXF drawing as one vector page: the engine reads the entities and the bounds; this class
// strokes them with the y axis flipped so that the drawing's north is up.
import type { DxfGeometry } from '../../core/engine/annotations';
import { DXF_ENTITY_STRIDE, DxfEntityKind } from '../../core/engine/annotations';
import type { Engine } from '../../core/engine/engine';
import {
  checkPageIndex,
  context2d,
  defaultRenderScale,
  encodePage,
  rasterSize,
  type DrawingDocument,
  type PageSize,
  type RenderOptions,
  type RenderSurface,
} from './drawingDocument';

type Context = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

export class CadDocument implements DrawingDocument {
  readonly pageCount = 1;
  readonly size: PageSize;

  constructor(readonly geometry: DxfGeometry) {
    const { minX, minY, maxX, maxY } = geometry.bounds;
    this.size = { width: Math.max(1, maxX - minX), height: Math.max(1, maxY - minY) };
  }

  /** Parses DXF bytes with the engine; failures carry the reader's reason. */
  static open(bytes: Uint8Array, engine: Pick<Engine, 'readDxf'>): CadDocument {
    const outcome = engine.readDxf(bytes);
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
    const { width, height } = rasterSize(this.size, scale);
    surface.width = width;
    surface.height = height;
    const ctx = context2d(surface);
    ctx.fillStyle = '#ffffff';
    ctx.fillRect(0, 0, width, height);
    ctx.strokeStyle = '#000000';
    ctx.lineWidth = Math.max(0.5, scale * 0.25);
    ctx.lineJoin = 'round';
    ctx.lineCap = 'round';
    strokeEntities(ctx, this.geometry, this.size.height, scale);
  }

  pageToBase64(pageIndex: number, maxDim = 1600): Promise<string> {
    return encodePage(this, pageIndex, maxDim, 'image/png');
  }

  async getText(): Promise<string> {
    return '';
  }

  close(): void {
    // Nothing is held outside the JavaScript heap.
  }
}

/** Strokes every drawable entity as its own path. */
export function strokeEntities(ctx: Context, geometry: DxfGeometry, pageHeight: number, scale: number): void {
  const { entities, vertices, bounds } = geometry;
  const sx = (x: number) => (x - bounds.minX) * scale;
  const sy = (y: number) => (pageHeight - (y - bounds.minY)) * scale;
  for (let base = 0; base + DXF_ENTITY_STRIDE <= entities.length; base += DXF_ENTITY_STRIDE) {
    const kind = entities[base] as DxfEntityKind;
    const closed = entities[base + 1] === 1;
    const first = entities[base + 2]!;
    const count = entities[base + 3]!;
    const cx = entities[base + 4]!;
    const cy = entities[base + 5]!;
    const radius = entities[base + 6]!;
    switch (kind) {
      case DxfEntityKind.Line:
      case DxfEntityKind.LwPolyline:
      case DxfEntityKind.Polyline: {
        const points = kind === DxfEntityKind.Line ? Math.min(count, 2) : count;
        if (points < 2) break;
        ctx.beginPath();
        for (let i = 0; i < points; i++) {
          const x = sx(vertices[(first + i) * 2]!);
          const y = sy(vertices[(first + i) * 2 + 1]!);
          if (i === 0) ctx.moveTo(x, y);
          else ctx.lineTo(x, y);
        }
        if (closed && kind !== DxfEntityKind.Line) ctx.closePath();
        ctx.stroke();
        break;
      }
      case DxfEntityKind.Circle:
      case DxfEntityKind.Arc: {
        if (!Number.isFinite(cx) || !Number.isFinite(cy) || !Number.isFinite(radius) || radius < 0) break;
        const toRad = Math.PI / 180;
        const start = kind === DxfEntityKind.Arc ? -entities[base + 7]! * toRad : 0;
        const end = kind === DxfEntityKind.Arc ? -entities[base + 8]! * toRad : 2 * Math.PI;
        ctx.beginPath();
        // Counter-clockwise in the drawing is clockwise on the flipped raster: from −start to −end.
        ctx.arc(sx(cx), sy(cy), radius * scale, start, end, kind === DxfEntityKind.Arc);
        ctx.stroke();
        break;
      }
      default:
        break;
    }
  }
}
