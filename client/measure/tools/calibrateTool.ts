// Calibrate: two snapped clicks draw the reference line, then the editor asks for its real length.
// Idle → first point placed → awaiting input (further clicks ignored) → idle.
import type { Point } from '../../editor/annotations/annotation';
import type { CanvasTool, ToolContext } from '../../editor/canvas/tool';
import type { SnapResult } from '../../editor/kernels/snap';
import { dots, snapIndicator } from '../../editor/tools/overlayDraw';
import { screenPoint, snapped } from '../../editor/tools/toolInput';
import type { MeasureToolHost } from './measureToolHost';

export const CALIBRATE_INK = '#F59E0B';

export class CalibrateTool implements CanvasTool {
  readonly name = 'calibrate';
  readonly cursor = 'crosshair' as const;
  private first: Point | null = null;
  private second: Point | null = null;
  private hover: Point | null = null;
  private snap: SnapResult | null = null;

  constructor(private readonly host: MeasureToolHost) {}

  get awaitingInput(): boolean {
    return this.second !== null;
  }

  reset(): void {
    this.first = null;
    this.second = null;
    this.hover = null;
    this.snap = null;
  }

  onPointerDown(event: PointerEvent, context: ToolContext): void {
    if (this.second) return;
    const p = this.point(event, context);
    if (!this.first) {
      this.first = p;
      return;
    }
    this.second = p;
    this.snap = null;
    const rect = context.canvas.getBoundingClientRect();
    const screen = context.pdfToScreen(p);
    this.host.onCalibrationInput({
      p1: this.first,
      p2: p,
      distance: Math.hypot(p.x - this.first.x, p.y - this.first.y),
      anchor: { x: rect.left + screen.x, y: rect.top + screen.y },
    });
  }

  onPointerMove(event: PointerEvent, context: ToolContext): void {
    if (this.second) return;
    this.hover = this.point(event, context);
  }

  onDrawOverlay(ctx: CanvasRenderingContext2D, _vp: unknown, context: ToolContext): void {
    if (this.first) {
      const a = context.pdfToScreen(this.first);
      const end = this.second ?? this.hover;
      ctx.save();
      if (end) {
        const b = context.pdfToScreen(end);
        ctx.strokeStyle = CALIBRATE_INK;
        ctx.lineWidth = 1.5;
        ctx.setLineDash([5, 3]);
        ctx.beginPath();
        ctx.moveTo(a.x, a.y);
        ctx.lineTo(b.x, b.y);
        ctx.stroke();
      }
      dots(ctx, this.second ? [a, context.pdfToScreen(this.second)] : [a], 5, CALIBRATE_INK);
      ctx.restore();
    }
    if (!this.second) snapIndicator(ctx, this.snap);
  }

  private point(event: PointerEvent, context: ToolContext): Point {
    const previous = this.first ? context.pdfToScreen(this.first) : null;
    this.snap = snapped(context, screenPoint(event, context.canvas), { previous, shift: event.shiftKey });
    return context.screenToPdf(this.snap.point);
  }
}
