// The press-drag-release line of the arrow and the length tools: both ends snapped and kept in page
// points; a drag shorter than a few screen pixels is taken for a click and dropped.
import type { Point } from '../annotations/annotation';
import type { ToolContext } from '../canvas/tool';
import type { SnapResult } from '../kernels/snap';
import { capture, screenPoint, snapped } from './toolInput';

export class DragLine {
  start: Point | null = null;
  end: Point | null = null;
  snap: SnapResult | null = null;

  reset(): void {
    this.start = null;
    this.end = null;
    this.snap = null;
  }

  begin(event: PointerEvent, context: ToolContext): void {
    this.snap = snapped(context, screenPoint(event, context.canvas));
    this.start = context.screenToPdf(this.snap.point);
    this.end = this.start;
    capture(event, context.canvas);
  }

  move(event: PointerEvent, context: ToolContext): void {
    const previous = this.start ? context.pdfToScreen(this.start) : null;
    this.snap = snapped(context, screenPoint(event, context.canvas), { previous, shift: event.shiftKey });
    if (this.start) this.end = context.screenToPdf(this.snap.point);
  }

  /** Ends the drag at the release point: its two ends, or null when none began or it is shorter than `minPx`. */
  finish(event: PointerEvent, context: ToolContext, minPx: number): [Point, Point] | null {
    if (!this.start) return null;
    this.move(event, context);
    const start = this.start;
    const end = this.end ?? start;
    this.reset();
    const a = context.pdfToScreen(start);
    const b = context.pdfToScreen(end);
    return Math.hypot(b.x - a.x, b.y - a.y) < minPx ? null : [start, end];
  }
}
