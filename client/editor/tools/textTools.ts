// Text and callout: a press (and for callouts an optional drag) opens the inline editor; the
// annotation is made when the editor commits.
import type { Point } from '../annotations/annotation';
import type { CanvasTool, ToolContext } from '../canvas/tool';
import { arrowHead, TOOL_INK } from './overlayDraw';
import { capture, screenPoint } from './toolInput';

export const DEFAULT_FONT_SIZE = 14;
export const CALLOUT_DRAG_PX = 8;
export const CALLOUT_BOX = { width: 140, height: 48 };
/** Where a clicked (not dragged) callout's box goes, from the tip. */
export const CALLOUT_CLICK_OFFSET = { x: 24, y: -56 };

function presetFontSize(context: ToolContext): number {
  return context.getStylePreset()?.style.fontSize ?? DEFAULT_FONT_SIZE;
}

export class TextTool implements CanvasTool {
  readonly name = 'markup-text';
  readonly cursor = 'text' as const;

  reset(): void {}

  onPointerDown(event: PointerEvent, context: ToolContext): void {
    event.preventDefault();
    const fontSize = presetFontSize(context);
    const page = context.screenToPdf(screenPoint(event, context.canvas));
    const client = { x: event.clientX + 2, y: event.clientY - (Math.round(fontSize * 1.2) + 2) };
    context.onTextInput(client, page, fontSize);
  }
}

export class CalloutTool implements CanvasTool {
  readonly name = 'markup-callout';
  readonly cursor = 'crosshair' as const;
  private tip: Point | null = null;
  private current: Point | null = null;
  private dragged = false;

  reset(): void {
    this.tip = null;
    this.current = null;
    this.dragged = false;
  }

  onPointerDown(event: PointerEvent, context: ToolContext): void {
    event.preventDefault();
    this.tip = screenPoint(event, context.canvas);
    this.current = this.tip;
    this.dragged = false;
    capture(event, context.canvas);
  }

  onPointerMove(event: PointerEvent, context: ToolContext): void {
    if (!this.tip) return;
    this.current = screenPoint(event, context.canvas);
    if (Math.hypot(this.current.x - this.tip.x, this.current.y - this.tip.y) > CALLOUT_DRAG_PX) this.dragged = true;
  }

  onPointerUp(event: PointerEvent, context: ToolContext): void {
    if (!this.tip) return;
    this.onPointerMove(event, context);
    const tip = this.tip;
    const box = calloutScreenBox(tip, this.current ?? tip, this.dragged);
    this.reset();
    const rect = context.canvas.getBoundingClientRect();
    const zoom = context.viewport.getState().zoom;
    context.onCalloutInput(
      { x: rect.left + box.x + 4, y: rect.top + box.y + 4 },
      context.screenToPdf(tip),
      context.screenToPdf({ x: box.x, y: box.y }),
      context.screenToPdf({ x: box.x + box.width, y: box.y + box.height }),
      presetFontSize(context),
      zoom,
    );
  }

  onDrawOverlay(ctx: CanvasRenderingContext2D): void {
    if (!this.tip || !this.current || !this.dragged) return;
    const box = calloutScreenBox(this.tip, this.current, true);
    ctx.save();
    ctx.strokeStyle = TOOL_INK;
    ctx.fillStyle = TOOL_INK;
    ctx.lineWidth = 1.5;
    ctx.beginPath();
    ctx.moveTo(box.x, box.y + box.height / 2);
    ctx.lineTo(this.tip.x, this.tip.y);
    ctx.stroke();
    arrowHead(ctx, { x: box.x, y: box.y + box.height / 2 }, this.tip, 11);
    ctx.fillStyle = 'rgba(14,159,110,0.06)';
    ctx.fillRect(box.x, box.y, box.width, box.height);
    ctx.setLineDash([4, 3]);
    ctx.strokeRect(box.x, box.y, box.width, box.height);
    ctx.restore();
  }
}

/** The new callout's box on screen. */
export function calloutScreenBox(tip: Point, release: Point, dragged: boolean): { x: number; y: number; width: number; height: number } {
  const { width, height } = CALLOUT_BOX;
  if (dragged) return { x: release.x, y: release.y - height / 2, width, height };
  return { x: tip.x + CALLOUT_CLICK_OFFSET.x, y: tip.y + CALLOUT_CLICK_OFFSET.y, width, height };
}
