// Rectangle, ellipse and highlight: press, drag, release; boxes under 5 screen px are dropped.
import type { AnnotationStyle, GeometryType, Point } from '../annotations/annotation';
import { createAnnotation } from '../annotations/newAnnotation';
import { constrainSquare, type SnapResult } from '../kernels/snap';
import type { CanvasTool, ToolContext } from '../canvas/tool';
import { snapIndicator } from './overlayDraw';
import { withPreset } from './presetStyle';
import { capture, screenPoint, snapped } from './toolInput';

export const MIN_BOX_PX = 5;

export interface BoxToolConfig {
  name: 'markup-rect' | 'markup-oval' | 'markup-highlight';
  type: 'rect' | 'oval' | 'highlight';
  geometry: GeometryType;
  snaps: boolean;
  /** Shift makes a square (or circle). */
  squares: boolean;
  style: AnnotationStyle;
  preview(ctx: CanvasRenderingContext2D, a: Point, b: Point): void;
}

export function boxCorners(a: Point, b: Point): Point[] {
  const x0 = Math.min(a.x, b.x);
  const y0 = Math.min(a.y, b.y);
  const x1 = Math.max(a.x, b.x);
  const y1 = Math.max(a.y, b.y);
  return [
    { x: x0, y: y0 },
    { x: x1, y: y0 },
    { x: x1, y: y1 },
    { x: x0, y: y1 },
  ];
}

export class BoxDragTool implements CanvasTool {
  readonly cursor = 'crosshair' as const;
  private start: Point | null = null;
  private current: Point | null = null;
  private snap: SnapResult | null = null;

  constructor(private readonly config: BoxToolConfig) {}

  get name(): string {
    return this.config.name;
  }

  reset(): void {
    this.start = null;
    this.current = null;
    this.snap = null;
  }

  onPointerDown(event: PointerEvent, context: ToolContext): void {
    const p = this.point(event, context, null);
    this.start = context.screenToPdf(p);
    this.current = this.start;
    capture(event, context.canvas);
  }

  onPointerMove(event: PointerEvent, context: ToolContext): void {
    const start = this.start ? context.pdfToScreen(this.start) : null;
    let p = this.point(event, context, start);
    if (start && this.config.squares && event.shiftKey && !this.snap?.snapKind) p = constrainSquare(start, p);
    if (this.start) this.current = context.screenToPdf(p);
  }

  onPointerUp(event: PointerEvent, context: ToolContext): void {
    if (!this.start) return;
    this.onPointerMove(event, context);
    const a = context.pdfToScreen(this.start);
    const b = context.pdfToScreen(this.current ?? this.start);
    const start = this.start;
    const end = this.current ?? this.start;
    this.reset();
    if (Math.abs(b.x - a.x) < MIN_BOX_PX || Math.abs(b.y - a.y) < MIN_BOX_PX) return;
    context.onAnnotationAdd(
      createAnnotation({
        type: this.config.type,
        source: 'user',
        status: 'active',
        pageIndex: 0,
        geometry: { type: this.config.geometry, points: boxCorners(start, end) },
        style: withPreset(this.config.style, context.getStylePreset()),
      }),
    );
  }

  onDrawOverlay(ctx: CanvasRenderingContext2D, _vp: unknown, context: ToolContext): void {
    if (this.start && this.current) {
      ctx.save();
      this.config.preview(ctx, context.pdfToScreen(this.start), context.pdfToScreen(this.current));
      ctx.restore();
    }
    snapIndicator(ctx, this.snap);
  }

  private point(event: PointerEvent, context: ToolContext, previous: Point | null): Point {
    const raw = screenPoint(event, context.canvas);
    if (!this.config.snaps) {
      this.snap = null;
      return raw;
    }
    // The press itself is not Shift-constrained; the drag is squared instead.
    this.snap = snapped(context, raw, { previous, shift: false });
    return this.snap.point;
  }
}

function dashedBox(ctx: CanvasRenderingContext2D, a: Point, b: Point, stroke: string, fill: string, ellipse: boolean): void {
  const x = Math.min(a.x, b.x);
  const y = Math.min(a.y, b.y);
  const w = Math.abs(b.x - a.x);
  const h = Math.abs(b.y - a.y);
  ctx.beginPath();
  if (ellipse) ctx.ellipse(x + w / 2, y + h / 2, w / 2, h / 2, 0, 0, Math.PI * 2);
  else ctx.rect(x, y, w, h);
  ctx.fillStyle = fill;
  ctx.fill();
  ctx.setLineDash([4, 3]);
  ctx.strokeStyle = stroke;
  ctx.lineWidth = 1.5;
  ctx.stroke();
}

export const rectTool = () =>
  new BoxDragTool({
    name: 'markup-rect',
    type: 'rect',
    geometry: 'rect',
    snaps: true,
    squares: true,
    style: { strokeColor: '#2563EB', fillColor: 'rgba(37,99,235,0.1)', strokeWidth: 1.5 },
    preview: (ctx, a, b) => dashedBox(ctx, a, b, '#2563EB', 'rgba(37,99,235,0.06)', false),
  });

export const ovalTool = () =>
  new BoxDragTool({
    name: 'markup-oval',
    type: 'oval',
    geometry: 'ellipse',
    snaps: false,
    squares: true,
    style: { strokeColor: '#0e9f6e', fillColor: 'rgba(14,159,110,0.08)', strokeWidth: 1.5 },
    preview: (ctx, a, b) => dashedBox(ctx, a, b, '#0e9f6e', 'rgba(14,159,110,0.08)', true),
  });

export const highlightTool = () =>
  new BoxDragTool({
    name: 'markup-highlight',
    type: 'highlight',
    geometry: 'rect',
    snaps: false,
    squares: false,
    style: { fillColor: 'rgba(245,158,11,0.30)', fillOpacity: 0.3, strokeWidth: 0 },
    preview: (ctx, a, b) => {
      ctx.fillStyle = 'rgba(245,158,11,0.30)';
      ctx.fillRect(Math.min(a.x, b.x), Math.min(a.y, b.y), Math.abs(b.x - a.x), Math.abs(b.y - a.y));
    },
  });
