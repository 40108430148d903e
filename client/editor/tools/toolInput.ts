// Pointer input as tools read it: screen points relative to the canvas, snapping, double presses.
import type { Point } from '../annotations/annotation';
import { snap, type SnapResult } from '../kernels/snap';
import type { ToolContext } from '../canvas/tool';

export function screenPoint(event: { clientX: number; clientY: number }, canvas: HTMLCanvasElement): Point {
  const rect = canvas.getBoundingClientRect();
  return { x: event.clientX - rect.left, y: event.clientY - rect.top };
}

export interface SnapOptions {
  /** The previous point (screen) that Shift constrains from. */
  previous?: Point | null;
  shift?: boolean;
  /** The revision cloud snaps to markup vertices only. */
  content?: boolean;
  excludeId?: string | null;
}

export function snapped(context: ToolContext, p: Point, options: SnapOptions = {}): SnapResult {
  const useContent = options.content !== false && context.getContentSnap().enabled;
  return snap(p, {
    annotations: context.getSelectableAnnotations(),
    toScreen: (q) => context.pdfToScreen(q),
    previous: options.previous ?? null,
    shift: options.shift ?? false,
    excludeId: options.excludeId ?? null,
    content: useContent ? (q) => context.findContentSnap(q) : null,
  });
}

const DOUBLE_PRESS_MS = 400;
const DOUBLE_PRESS_PX = 6;

/** Tells a second press close in time and place from a fresh one. */
export class DoublePress {
  private last: { at: number; p: Point } | null = null;

  check(event: { detail?: number; timeStamp: number }, p: Point): boolean {
    const last = this.last;
    const double =
      (event.detail ?? 0) >= 2 ||
      (last !== null && event.timeStamp - last.at <= DOUBLE_PRESS_MS && Math.hypot(p.x - last.p.x, p.y - last.p.y) <= DOUBLE_PRESS_PX);
    this.last = double ? null : { at: event.timeStamp, p };
    return double;
  }

  reset(): void {
    this.last = null;
  }
}

export function capture(event: PointerEvent, canvas: HTMLCanvasElement): void {
  try {
    canvas.setPointerCapture?.(event.pointerId);
  } catch {
    // A synthetic or already released pointer cannot be captured; the drag still works.
  }
}
