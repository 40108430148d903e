// Length measurement: press, drag, release; drags under 5 screen px are dropped.
import type { CanvasTool, ToolContext } from '../../editor/canvas/tool';
import { snapIndicator } from '../../editor/tools/overlayDraw';
import { DragLine } from '../../editor/tools/dragLine';
import { lengthAnnotation, withPresetStyle } from './measurementRecords';
import type { MeasureToolHost } from './measureToolHost';
import { lengthColour } from './palette';

export const MIN_LENGTH_PX = 5;

export class LengthTool implements CanvasTool {
  readonly name = 'measure-length';
  readonly cursor = 'crosshair' as const;
  private readonly line = new DragLine();
  private colour = '#2563EB';

  constructor(private readonly host: MeasureToolHost) {}

  reset(): void {
    this.line.reset();
  }

  onPointerDown(event: PointerEvent, context: ToolContext): void {
    if (!this.host.calibration()) {
      this.reset();
      this.host.onCalibrationNeeded();
      return;
    }
    this.line.begin(event, context);
    this.colour = context.getStylePreset()?.style.strokeColor ?? lengthColour(context.getAnnotations());
  }

  onPointerMove(event: PointerEvent, context: ToolContext): void {
    this.line.move(event, context);
  }

  onPointerUp(event: PointerEvent, context: ToolContext): void {
    const ends = this.line.finish(event, context, MIN_LENGTH_PX);
    if (!ends) return;
    const [start, end] = ends;
    const engine = this.host.engine();
    const result = engine?.measureLength([start, end], this.host.calibration(), 'm');
    if (result) context.onAnnotationAdd(withPresetStyle(lengthAnnotation(start, end, result, this.colour), context));
  }

  onDrawOverlay(ctx: CanvasRenderingContext2D, _vp: unknown, context: ToolContext): void {
    const { start, end, snap } = this.line;
    if (start && end) {
      const a = context.pdfToScreen(start);
      const b = context.pdfToScreen(end);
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
    snapIndicator(ctx, snap);
  }
}
