// Length measurement: press, drag, release; drags under 5 screen px are dropped.
import type { Point } from '../../editor/annotations/annotation';
import type { CanvasTool, ToolContext } from '../../editor/canvas/tool';
import type { SnapResult } from '../../editor/kernels/snap';
import { snapIndicator } from '../../editor/tools/overlayDraw';
import { capture, screenPoint, snapped } from '../../editor/tools/toolInput';
import { lengthAnnotation } from './measurementRecords';
import type { MeasureToolHost } from './measureToolHost';
import { lengthColour } from './palette';

export const MIN_LENGTH_PX = 5;

export class LengthTool implements CanvasTool {
  readonly name = 'measure-length';
  readonly cursor = 'crosshair' as const;
  private start: Point | null = null;
  private end: Point | null = null;
  private colour = '#2563EB';
  private snap: SnapResult | null = null;

  constructor(private readonly host: MeasureToolHost) {}

  reset(): void {
    this.start = null;
    this.end = null;
    this.snap = null;
  }

  onPointerDown(event: PointerEvent, context: ToolContext): void {
    if (!this.host.calibration()) {
      this.reset();
      this.host.onCalibrationNeeded();
      return;
    }
    this.snap = snapped(context, screenPoint(event, context.canvas), { shift: false });
    this.start = context.screenToPdf(this.snap.point);
    this.end = this.start;
    this.colour = lengthColour(context.getAnnotations());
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
    if (Math.hypot(b.x - a.x, b.y - a.y) < MIN_LENGTH_PX) return;
    const engine = this.host.engine();
    const result = engine?.measureLength([start, end], this.host.calibration(), 'm');
    if (result) context.onAnnotationAdd(lengthAnnotation(start, end, result, this.colour));
  }

  onDrawOverlay(ctx: CanvasRenderingContext2D, _vp: unknown, context: ToolContext): void {
    if (this.start && this.end) {
      const a = context.pdfToScreen(this.start);
      const b = context.pdfToScreen(this.end);
      ctx.save();
      ctx.strokeStyle = this.colour;
      ctx.lineWidth = 2;
      ctx.setLineDash([5, 3]);
      ctx.beginPath();
      ctx.moveTo(a.x, a.y);
      ctx.lineTo(b.x, b.y);
      ctx.stroke();
      ctx.restore();
    }
    snapIndicator(ctx, this.snap);
  }
}
