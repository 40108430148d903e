// Arrow: press and drag; the head sits at the release point. Shorter than 6 screen px is dropped.
import { createAnnotation } from '../annotations/newAnnotation';
import type { CanvasTool, ToolContext } from '../canvas/tool';
import { arrowHead, snapIndicator, TOOL_INK } from './overlayDraw';
import { withPreset } from './presetStyle';
import { DragLine } from './dragLine';

export const MIN_ARROW_PX = 6;

export class ArrowTool implements CanvasTool {
  readonly name = 'markup-arrow';
  readonly cursor = 'crosshair' as const;
  private readonly line = new DragLine();

  reset(): void {
    this.line.reset();
  }

  onPointerDown(event: PointerEvent, context: ToolContext): void {
    this.line.begin(event, context);
  }

  onPointerMove(event: PointerEvent, context: ToolContext): void {
    this.line.move(event, context);
  }

  onPointerUp(event: PointerEvent, context: ToolContext): void {
    const ends = this.line.finish(event, context, MIN_ARROW_PX);
    if (!ends) return;
    const [start, end] = ends;
    context.onAnnotationAdd(
      createAnnotation({
        type: 'arrow',
        source: 'user',
        status: 'active',
        pageIndex: 0,
        geometry: { type: 'line', points: [start, end] },
        style: withPreset({ strokeColor: TOOL_INK, strokeWidth: 1.75, arrowhead: true }, context.getStylePreset()),
      }),
    );
  }

  onDrawOverlay(ctx: CanvasRenderingContext2D, _vp: unknown, context: ToolContext): void {
    const { start, end, snap } = this.line;
    if (start && end) {
      const a = context.pdfToScreen(start);
      const b = context.pdfToScreen(end);
      ctx.save();
      ctx.strokeStyle = TOOL_INK;
      ctx.fillStyle = TOOL_INK;
      ctx.lineWidth = 1.75;
      ctx.beginPath();
      ctx.moveTo(a.x, a.y);
      ctx.lineTo(b.x, b.y);
      ctx.stroke();
      arrowHead(ctx, a, b, 12);
      ctx.restore();
    }
    snapIndicator(ctx, snap);
  }
}
