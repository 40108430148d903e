// Arrow: press and drag; the head sits at the release point. Shorter than 6 screen px is dropped.
import type { Point } from '../annotations/annotation';
import { createAnnotation } from '../annotations/newAnnotation';
import type { SnapResult } from '../kernels/snap';
import type { CanvasTool, ToolContext } from '../canvas/tool';
import { arrowHead, snapIndicator } from './overlayDraw';
import { withPreset } from './presetStyle';
import { capture, screenPoint, snapped } from './toolInput';

export const MIN_ARROW_PX = 6;
const INK = '#0e9f6e';

export class ArrowTool implements CanvasTool {
  readonly name = 'markup-arrow';
  readonly cursor = 'crosshair' as const;
  private start: Point | null = null;
  private end: Point | null = null;
  private snap: SnapResult | null = null;

  reset(): void {
    this.start = null;
    this.end = null;
    this.snap = null;
  }

  onPointerDown(event: PointerEvent, context: ToolContext): void {
    this.snap = snapped(context, screenPoint(event, context.canvas));
    this.start = context.screenToPdf(this.snap.point);
    this.end = this.start;
    capture(event, context.canvas);
  }

  onPointerMove(event: PointerEvent, context: ToolContext): void {
    const previous = this.start ? context.pdfToScreen(this.start) : null;
    this.snap = snapped(context, screenPoint(event, context.canvas), { previous, shift: event.shiftKey });
    if (this.start) this.end = context.screenToPdf(this.snap.point);
  }

  onPointerUp(event: PointerEvent, context: ToolContext): void {
    if (!this.start) return;
    this.onPointerMove(event, context);
    const start = this.start;
    const end = this.end ?? start;
    this.reset();
    const a = context.pdfToScreen(start);
    const b = context.pdfToScreen(end);
    if (Math.hypot(b.x - a.x, b.y - a.y) < MIN_ARROW_PX) return;
    context.onAnnotationAdd(
      createAnnotation({
        type: 'arrow',
        source: 'user',
        status: 'active',
        pageIndex: 0,
        geometry: { type: 'line', points: [start, end] },
        style: withPreset({ strokeColor: INK, strokeWidth: 1.75, arrowhead: true }, context.getStylePreset()),
      }),
    );
  }

  onDrawOverlay(ctx: CanvasRenderingContext2D, _vp: unknown, context: ToolContext): void {
    if (this.start && this.end) {
      const a = context.pdfToScreen(this.start);
      const b = context.pdfToScreen(this.end);
      ctx.save();
      ctx.strokeStyle = INK;
      ctx.fillStyle = INK;
      ctx.lineWidth = 1.75;
      ctx.beginPath();
      ctx.moveTo(a.x, a.y);
      ctx.lineTo(b.x, b.y);
      ctx.stroke();
      arrowHead(ctx, a, b, 12);
      ctx.restore();
    }
    snapIndicator(ctx, this.snap);
  }
}
