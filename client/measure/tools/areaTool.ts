// Area measurement: one snapped vertex per click; a click within 20 px of the first vertex (from
// three vertices on) closes the polygon and measures it.
import type { Point } from '../../editor/annotations/annotation';
import type { CanvasTool, ToolContext } from '../../editor/canvas/tool';
import type { SnapResult } from '../../editor/kernels/snap';
import { dots, polylinePath, snapIndicator } from '../../editor/tools/overlayDraw';
import { screenPoint, snapped } from '../../editor/tools/toolInput';
import { DEFAULT_THICKNESS_M, areaAnnotation, withPresetStyle } from './measurementRecords';
import type { MeasureToolHost } from './measureToolHost';
import { areaColour, fillOf } from './palette';

export const AREA_CLOSE_PX = 20;
const IDLE_INK = '#2563EB';

export class AreaTool implements CanvasTool {
  readonly name = 'measure-area';
  readonly cursor = 'crosshair' as const;
  private vertices: Point[] = [];
  private hover: Point | null = null;
  private snap: SnapResult | null = null;
  private colour: string | null = null;

  constructor(private readonly host: MeasureToolHost) {}

  reset(): void {
    this.vertices = [];
    this.hover = null;
    this.snap = null;
    this.colour = null;
  }

  onPointerDown(event: PointerEvent, context: ToolContext): void {
    const engine = this.host.engine();
    const calibration = this.host.calibration();
    if (!calibration) {
      this.reset();
      this.host.onCalibrationNeeded();
      return;
    }
    if (!engine) return;
    const p = this.point(event, context);
    if (this.vertices.length === 0) this.colour = context.getStylePreset()?.style.strokeColor ?? areaColour(context.getAnnotations());
    if (this.vertices.length >= 3) {
      const first = context.pdfToScreen(this.vertices[0]!);
      if (Math.hypot(p.x - first.x, p.y - first.y) <= AREA_CLOSE_PX) {
        const polygon = this.vertices;
        const colour = this.colour ?? areaColour(context.getAnnotations());
        this.reset();
        const result = engine.measureArea(polygon, calibration, 'sqm', DEFAULT_THICKNESS_M);
        if (result) context.onAnnotationAdd(withPresetStyle(areaAnnotation(polygon, result, colour), context));
        return;
      }
    }
    this.vertices.push(context.screenToPdf(p));
  }

  onPointerMove(event: PointerEvent, context: ToolContext): void {
    this.hover = context.screenToPdf(this.point(event, context));
  }

  onDrawOverlay(ctx: CanvasRenderingContext2D, _vp: unknown, context: ToolContext): void {
    if (this.vertices.length > 0) {
      const colour = this.colour ?? IDLE_INK;
      const screen = this.vertices.map((v) => context.pdfToScreen(v));
      const outline = this.hover ? [...screen, context.pdfToScreen(this.hover)] : screen;
      ctx.save();
      if (screen.length >= 3) {
        polylinePath(ctx, outline, true);
        ctx.fillStyle = fillOf(colour, 0.15);
        ctx.fill();
        dots(ctx, [screen[0]!], 8, fillOf(colour, 0.4));
      }
      ctx.strokeStyle = colour;
      ctx.lineWidth = 1.75;
      ctx.setLineDash([5, 3]);
      polylinePath(ctx, outline, false);
      ctx.stroke();
      dots(ctx, screen, 4, colour);
      ctx.restore();
    }
    snapIndicator(ctx, this.snap);
  }

  private point(event: PointerEvent, context: ToolContext): Point {
    const last = this.vertices.length > 0 ? context.pdfToScreen(this.vertices[this.vertices.length - 1]!) : null;
    this.snap = snapped(context, screenPoint(event, context.canvas), { previous: last, shift: event.shiftKey });
    return this.snap.point;
  }
}
