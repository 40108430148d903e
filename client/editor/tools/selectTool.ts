// The select tool: click, Shift-click, marquee, click cycling through stacked markups, dragging
// the selection, and the tip and box handles of a single selected callout.
import type { Annotation, Point } from '../annotations/annotation';
import { nextInCycle } from '../kernels/clickCycle';
import { HIT_TOLERANCE_PX, hitTest } from '../kernels/hitTest';
import { boundingBox, boxesOverlap, calloutBox, type Box } from '../kernels/planeGeometry';
import type { CanvasTool, ToolContext } from '../canvas/tool';
import { polylinePath } from './overlayDraw';
import { capture, screenPoint } from './toolInput';

const DRAG_START_PX = 3;
const CYCLE_RADIUS_PX = 8;
const TIP_GRAB_PX = 12;
const HANDLE_GRAB_PX = 11;
/** A callout box is never resized below this, in page units. */
export const MIN_CALLOUT_BOX = 12;
const ACCENT = '#3B82F6';

export type BoxHandle = 'tl' | 'tc' | 'tr' | 'mr' | 'br' | 'bc' | 'bl' | 'ml';
const HANDLES: readonly BoxHandle[] = ['tl', 'tc', 'tr', 'mr', 'br', 'bc', 'bl', 'ml'];

export function handlePoints(box: Box): { handle: BoxHandle; p: Point }[] {
  const { x, y, width: w, height: h } = box;
  const at: Record<BoxHandle, Point> = {
    tl: { x, y },
    tc: { x: x + w / 2, y },
    tr: { x: x + w, y },
    mr: { x: x + w, y: y + h / 2 },
    br: { x: x + w, y: y + h },
    bc: { x: x + w / 2, y: y + h },
    bl: { x, y: y + h },
    ml: { x, y: y + h / 2 },
  };
  return HANDLES.map((handle) => ({ handle, p: at[handle] }));
}

/** The box after dragging `handle` to `p`; null when it would be smaller than the minimum. */
export function resizeBox(box: Box, handle: BoxHandle, p: Point): { topLeft: Point; bottomRight: Point } | null {
  let left = box.x;
  let top = box.y;
  let right = box.x + box.width;
  let bottom = box.y + box.height;
  if (handle === 'tl' || handle === 'ml' || handle === 'bl') left = p.x;
  if (handle === 'tr' || handle === 'mr' || handle === 'br') right = p.x;
  if (handle === 'tl' || handle === 'tc' || handle === 'tr') top = p.y;
  if (handle === 'bl' || handle === 'bc' || handle === 'br') bottom = p.y;
  const x0 = Math.min(left, right);
  const x1 = Math.max(left, right);
  const y0 = Math.min(top, bottom);
  const y1 = Math.max(top, bottom);
  if (x1 - x0 < MIN_CALLOUT_BOX || y1 - y0 < MIN_CALLOUT_BOX) return null;
  return { topLeft: { x: x0, y: y0 }, bottomRight: { x: x1, y: y1 } };
}

export class SelectTool implements CanvasTool {
  readonly name = 'select';
  readonly cursor = 'default' as const;
  private press: Point | null = null;
  private dragging = false;
  private moving: string[] = [];
  private offset: Point = { x: 0, y: 0 };
  private tipDrag: { id: string; point: Point } | null = null;
  private boxDrag: { id: string; handle: BoxHandle; box: Box; point: Point } | null = null;
  private marquee: { start: Point; current: Point; active: boolean; additive: boolean } | null = null;
  private lastPick: { point: Point; id: string } | null = null;
  private cycle: string[] | null = null;

  reset(): void {
    this.endGesture();
    this.lastPick = null;
  }

  onPointerDown(event: PointerEvent, context: ToolContext): void {
    if (event.button !== 0) return;
    const screen = screenPoint(event, context.canvas);
    const page = context.screenToPdf(screen);
    const selected = context.getSelectedIds();
    this.endGesture();
    const callout = singleCallout(context);
    if (callout) {
      const tip = context.pdfToScreen(callout.geometry.points[0]!);
      if (Math.hypot(tip.x - screen.x, tip.y - screen.y) <= TIP_GRAB_PX) {
        this.tipDrag = { id: callout.id, point: page };
        capture(event, context.canvas);
        return;
      }
      const box = calloutBox(callout.geometry.points);
      for (const { handle, p } of handlePoints(box)) {
        const s = context.pdfToScreen(p);
        if (Math.hypot(s.x - screen.x, s.y - screen.y) <= HANDLE_GRAB_PX) {
          this.boxDrag = { id: callout.id, handle, box, point: page };
          capture(event, context.canvas);
          return;
        }
      }
    }
    const zoom = context.viewport.getState().zoom;
    const hits = hitTest(context.getSelectableAnnotations(), page, HIT_TOLERANCE_PX / zoom, context.getReviewLooks());
    const primary = hits[0];
    if (primary === undefined) {
      this.marquee = { start: page, current: page, active: false, additive: event.shiftKey };
      this.press = screen;
      this.lastPick = null;
      capture(event, context.canvas);
      return;
    }
    if (event.shiftKey) {
      const next = new Set(selected);
      if (next.has(primary)) next.delete(primary);
      else next.add(primary);
      context.onSelect([...next], false);
      this.lastPick = null;
      return;
    }
    this.press = screen;
    const last = this.lastPick;
    const lastScreen = last ? context.pdfToScreen(last.point) : null;
    if (
      last &&
      lastScreen &&
      Math.hypot(lastScreen.x - screen.x, lastScreen.y - screen.y) <= CYCLE_RADIUS_PX &&
      selected.size === 1 &&
      selected.has(last.id) &&
      hits.includes(last.id)
    ) {
      this.cycle = hits;
      this.moving = [last.id];
    } else {
      if (selected.has(primary)) this.moving = [...selected];
      else {
        context.onSelect([primary], false);
        this.moving = [primary];
      }
      this.lastPick = { point: page, id: primary };
    }
    capture(event, context.canvas);
  }

  onPointerMove(event: PointerEvent, context: ToolContext): void {
    const screen = screenPoint(event, context.canvas);
    const page = context.screenToPdf(screen);
    if (this.tipDrag) {
      this.tipDrag.point = page;
      return;
    }
    if (this.boxDrag) {
      this.boxDrag.point = page;
      return;
    }
    if (!this.press) return;
    const far = Math.hypot(screen.x - this.press.x, screen.y - this.press.y) >= DRAG_START_PX;
    if (this.marquee) {
      this.marquee.current = page;
      if (far) this.marquee.active = true;
      return;
    }
    if (this.moving.length > 0 && (far || this.dragging)) {
      this.dragging = true;
      context.canvas.style.cursor = 'move';
      const zoom = context.viewport.getState().zoom;
      this.offset = { x: (screen.x - this.press.x) / zoom, y: (screen.y - this.press.y) / zoom };
    }
  }

  onPointerUp(event: PointerEvent, context: ToolContext): void {
    this.onPointerMove(event, context);
    if (this.tipDrag) {
      context.onUpdateCalloutTip(this.tipDrag.id, this.tipDrag.point);
    } else if (this.boxDrag) {
      const resized = resizeBox(this.boxDrag.box, this.boxDrag.handle, this.boxDrag.point);
      if (resized) context.onUpdateCalloutBox(this.boxDrag.id, resized.topLeft, resized.bottomRight);
    } else if (this.marquee) {
      const m = this.marquee;
      if (m.active) {
        const area = boundingBox([m.start, m.current])!;
        const ids = context
          .getSelectableAnnotations()
          .filter((a) => a.status !== 'rejected')
          .filter((a) => {
            const box = boundingBox(a.geometry.points);
            return box !== null && boxesOverlap(box, area);
          })
          .map((a) => a.id);
        context.onSelect(ids, m.additive);
      } else if (!m.additive) {
        context.onSelect([], false);
      }
    } else if (this.dragging) {
      context.onAnnotationsMove(this.moving, this.offset.x, this.offset.y);
      this.lastPick = null;
    } else if (this.cycle && this.lastPick) {
      const next = nextInCycle(this.cycle, this.lastPick.id);
      if (next) {
        context.onSelect([next], false);
        this.lastPick = { ...this.lastPick, id: next };
      }
    }
    if (this.dragging) context.canvas.style.cursor = this.cursor;
    this.endGesture();
  }

  onDrawOverlay(ctx: CanvasRenderingContext2D, _vp: unknown, context: ToolContext): void {
    ctx.save();
    if (this.marquee?.active) {
      const a = context.pdfToScreen(this.marquee.start);
      const b = context.pdfToScreen(this.marquee.current);
      ctx.fillStyle = 'rgba(59,130,246,0.08)';
      ctx.strokeStyle = ACCENT;
      ctx.lineWidth = 1;
      ctx.setLineDash([4, 3]);
      ctx.fillRect(Math.min(a.x, b.x), Math.min(a.y, b.y), Math.abs(b.x - a.x), Math.abs(b.y - a.y));
      ctx.strokeRect(Math.min(a.x, b.x), Math.min(a.y, b.y), Math.abs(b.x - a.x), Math.abs(b.y - a.y));
    }
    const callout = singleCallout(context);
    if (callout) this.drawCalloutHandles(ctx, callout, context);
    if (this.dragging) this.drawMoving(ctx, context);
    ctx.restore();
  }

  private drawCalloutHandles(ctx: CanvasRenderingContext2D, callout: Annotation, context: ToolContext): void {
    const tip = context.pdfToScreen(callout.geometry.points[0]!);
    const box = calloutBox(callout.geometry.points);
    ctx.setLineDash([]);
    ctx.fillStyle = '#ffffff';
    ctx.strokeStyle = ACCENT;
    ctx.lineWidth = 2;
    ctx.beginPath();
    ctx.arc(tip.x, tip.y, 5, 0, Math.PI * 2);
    ctx.fill();
    ctx.stroke();
    ctx.lineWidth = 1.5;
    for (const { p } of handlePoints(box)) {
      const s = context.pdfToScreen(p);
      ctx.fillRect(s.x - 3, s.y - 3, 6, 6);
      ctx.strokeRect(s.x - 3, s.y - 3, 6, 6);
    }
    ctx.setLineDash([4, 3]);
    if (this.tipDrag) {
      const c = context.pdfToScreen({ x: box.x + box.width / 2, y: box.y + box.height / 2 });
      const t = context.pdfToScreen(this.tipDrag.point);
      ctx.beginPath();
      ctx.moveTo(c.x, c.y);
      ctx.lineTo(t.x, t.y);
      ctx.stroke();
    }
    if (this.boxDrag) {
      const r = resizeBox(this.boxDrag.box, this.boxDrag.handle, this.boxDrag.point);
      if (r) {
        const a = context.pdfToScreen(r.topLeft);
        const b = context.pdfToScreen(r.bottomRight);
        ctx.strokeRect(a.x, a.y, b.x - a.x, b.y - a.y);
      }
    }
  }

  private drawMoving(ctx: CanvasRenderingContext2D, context: ToolContext): void {
    const ids = new Set(this.moving);
    ctx.globalAlpha = 0.7;
    ctx.strokeStyle = ACCENT;
    ctx.lineWidth = 1.5;
    ctx.setLineDash([4, 3]);
    for (const a of context.getSelectableAnnotations()) {
      if (!ids.has(a.id)) continue;
      const points = a.geometry.points.map((p) => context.pdfToScreen({ x: p.x + this.offset.x, y: p.y + this.offset.y }));
      if (a.geometry.type === 'point') {
        ctx.beginPath();
        ctx.arc(points[0]!.x, points[0]!.y, 5, 0, Math.PI * 2);
      } else if (a.geometry.type === 'ellipse') {
        const box = boundingBox(points)!;
        ctx.beginPath();
        ctx.ellipse(box.x + box.width / 2, box.y + box.height / 2, box.width / 2, box.height / 2, 0, 0, Math.PI * 2);
      } else {
        polylinePath(ctx, points, a.geometry.type === 'rect' || a.geometry.type === 'polygon');
      }
      ctx.stroke();
    }
  }

  private endGesture(): void {
    this.press = null;
    this.dragging = false;
    this.moving = [];
    this.offset = { x: 0, y: 0 };
    this.tipDrag = null;
    this.boxDrag = null;
    this.marquee = null;
    this.cycle = null;
  }
}

function singleCallout(context: ToolContext): Annotation | null {
  const selected = context.getSelectedIds();
  if (selected.size !== 1) return null;
  const [id] = selected;
  const found = context.getSelectableAnnotations().find((a) => a.id === id);
  return found && found.type === 'callout' && found.geometry.points.length >= 3 ? found : null;
}
