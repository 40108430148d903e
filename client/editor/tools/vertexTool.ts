// Polyline and revision cloud: one vertex per press, finished by a double press or a press near
// the last (polyline) or first (cloud) vertex.
import type { Point } from '../annotations/annotation';
import { createAnnotation } from '../annotations/newAnnotation';
import type { SnapResult } from '../kernels/snap';
import type { CanvasTool, ToolContext } from '../canvas/tool';
import { dots, polylinePath, scallopPath, snapIndicator, TOOL_INK } from './overlayDraw';
import { withPreset } from './presetStyle';
import { DoublePress, screenPoint, snapped } from './toolInput';

export const POLYLINE_FINISH_PX = 6;
export const CLOUD_CLOSE_PX = 20;
export const CLOUD_ARC = 9;

abstract class VertexTool implements CanvasTool {
  abstract readonly name: string;
  readonly cursor = 'crosshair' as const;
  protected vertices: Point[] = [];
  protected hover: Point | null = null;
  protected snap: SnapResult | null = null;
  private readonly double = new DoublePress();

  protected abstract readonly contentSnap: boolean;
  /** What a press does: append the point, or finish (with or without it). */
  protected abstract decide(screen: Point, double: boolean, context: ToolContext): 'append' | 'finish';
  protected abstract commit(vertices: Point[], context: ToolContext): void;
  protected abstract drawPreview(ctx: CanvasRenderingContext2D, screen: Point[], context: ToolContext): void;

  reset(): void {
    this.vertices = [];
    this.hover = null;
    this.snap = null;
    this.double.reset();
  }

  onPointerDown(event: PointerEvent, context: ToolContext): void {
    const last = this.vertices.length > 0 ? context.pdfToScreen(this.vertices[this.vertices.length - 1]!) : null;
    this.snap = snapped(context, screenPoint(event, context.canvas), { previous: last, shift: event.shiftKey, content: this.contentSnap });
    const p = this.snap.point;
    const double = this.double.check(event, p);
    if (this.decide(p, double, context) === 'append') {
      this.vertices.push(context.screenToPdf(p));
      return;
    }
    const vertices = this.vertices;
    this.reset();
    this.commit(vertices, context);
  }

  onPointerMove(event: PointerEvent, context: ToolContext): void {
    const last = this.vertices.length > 0 ? context.pdfToScreen(this.vertices[this.vertices.length - 1]!) : null;
    this.snap = snapped(context, screenPoint(event, context.canvas), { previous: last, shift: event.shiftKey, content: this.contentSnap });
    this.hover = context.screenToPdf(this.snap.point);
  }

  onDrawOverlay(ctx: CanvasRenderingContext2D, _vp: unknown, context: ToolContext): void {
    if (this.vertices.length > 0) {
      const screen = this.vertices.map((v) => context.pdfToScreen(v));
      ctx.save();
      this.drawPreview(ctx, screen, context);
      ctx.restore();
    }
    snapIndicator(ctx, this.snap);
  }

  protected withHover(screen: Point[], context: ToolContext): Point[] {
    return this.hover ? [...screen, context.pdfToScreen(this.hover)] : screen;
  }
}

export class PolylineTool extends VertexTool {
  readonly name = 'markup-polyline';
  protected readonly contentSnap = true;

  protected decide(p: Point, double: boolean, context: ToolContext): 'append' | 'finish' {
    if (this.vertices.length === 0) return 'append';
    const last = context.pdfToScreen(this.vertices[this.vertices.length - 1]!);
    return double || Math.hypot(p.x - last.x, p.y - last.y) <= POLYLINE_FINISH_PX ? 'finish' : 'append';
  }

  protected commit(vertices: Point[], context: ToolContext): void {
    if (vertices.length < 2) return;
    context.onAnnotationAdd(
      createAnnotation({
        type: 'polyline',
        source: 'user',
        status: 'active',
        pageIndex: 0,
        geometry: { type: 'line', points: vertices },
        style: withPreset({ strokeColor: TOOL_INK, strokeWidth: 1.75 }, context.getStylePreset()),
      }),
    );
  }

  protected drawPreview(ctx: CanvasRenderingContext2D, screen: Point[], context: ToolContext): void {
    ctx.strokeStyle = TOOL_INK;
    ctx.lineWidth = 1.75;
    ctx.setLineDash([5, 3]);
    polylinePath(ctx, this.withHover(screen, context), false);
    ctx.stroke();
    dots(ctx, screen, 3.5, TOOL_INK);
  }
}

export class CloudTool extends VertexTool {
  readonly name = 'markup-cloud';
  protected readonly contentSnap = false;

  protected decide(p: Point, double: boolean, context: ToolContext): 'append' | 'finish' {
    const n = this.vertices.length;
    if (n >= 3) {
      const first = context.pdfToScreen(this.vertices[0]!);
      if (double || Math.hypot(p.x - first.x, p.y - first.y) <= CLOUD_CLOSE_PX) return 'finish';
    }
    if (n === 2 && double) return 'finish';
    return 'append';
  }

  protected commit(vertices: Point[], context: ToolContext): void {
    if (vertices.length < 3) return;
    context.onAnnotationAdd(
      createAnnotation({
        type: 'cloud',
        source: 'user',
        status: 'active',
        pageIndex: 0,
        geometry: { type: 'polygon', points: vertices },
        style: withPreset({ strokeColor: TOOL_INK, fillColor: 'rgba(0,0,0,0)', strokeWidth: 1.5 }, context.getStylePreset()),
      }),
    );
  }

  protected drawPreview(ctx: CanvasRenderingContext2D, screen: Point[], context: ToolContext): void {
    ctx.strokeStyle = TOOL_INK;
    ctx.lineWidth = 1.5;
    scallopPath(ctx, this.withHover(screen, context), CLOUD_ARC, false);
    ctx.stroke();
    dots(ctx, screen, 3.5, TOOL_INK);
    if (screen.length >= 3) {
      ctx.beginPath();
      ctx.arc(screen[0]!.x, screen[0]!.y, 8, 0, Math.PI * 2);
      ctx.fillStyle = 'rgba(14,159,110,0.3)';
      ctx.fill();
    }
  }
}
