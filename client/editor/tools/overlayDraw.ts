// Drawing helpers for previews, snap indicators and markups, all in screen pixels.
import type { Point } from '../annotations/annotation';
import type { SnapResult } from '../kernels/snap';
import { scallops } from '../kernels/scallop';

/** A filled triangle with its tip at `to`, its base `size` back along the line, half-width size/2. */
export function arrowHead(ctx: CanvasRenderingContext2D, from: Point, to: Point, size: number): void {
  const length = Math.hypot(to.x - from.x, to.y - from.y);
  if (length === 0) return;
  const ux = (to.x - from.x) / length;
  const uy = (to.y - from.y) / length;
  const bx = to.x - ux * size;
  const by = to.y - uy * size;
  ctx.beginPath();
  ctx.moveTo(to.x, to.y);
  ctx.lineTo(bx - uy * (size / 2), by + ux * (size / 2));
  ctx.lineTo(bx + uy * (size / 2), by - ux * (size / 2));
  ctx.closePath();
  ctx.fill();
}

export function scallopPath(ctx: CanvasRenderingContext2D, vertices: readonly Point[], r: number, closed: boolean): void {
  ctx.beginPath();
  for (const s of scallops(vertices, r, closed)) {
    ctx.arc(s.centre.x, s.centre.y, s.radius, s.start, s.end, s.anticlockwise);
  }
}

export function polylinePath(ctx: CanvasRenderingContext2D, points: readonly Point[], closed: boolean): void {
  ctx.beginPath();
  points.forEach((p, i) => (i === 0 ? ctx.moveTo(p.x, p.y) : ctx.lineTo(p.x, p.y)));
  if (closed) ctx.closePath();
}

export function dots(ctx: CanvasRenderingContext2D, points: readonly Point[], radius: number, colour: string): void {
  ctx.fillStyle = colour;
  for (const p of points) {
    ctx.beginPath();
    ctx.arc(p.x, p.y, radius, 0, Math.PI * 2);
    ctx.fill();
  }
}

/** The drawing tools' ink: previews, handles, snaps to the drawing, and new arrows and lines. */
export const TOOL_INK = '#0e9f6e';
const MARKUP_INK = '#3B82F6';

export function snapIndicator(ctx: CanvasRenderingContext2D, result: SnapResult | null): void {
  if (!result?.snapPoint || !result.snapKind) return;
  const { x, y } = result.snapPoint;
  ctx.save();
  ctx.setLineDash([]);
  ctx.fillStyle = '#ffffff';
  switch (result.snapKind) {
    case 'markup':
      ctx.strokeStyle = MARKUP_INK;
      ctx.lineWidth = 1.5;
      ctx.fillRect(x - 5, y - 5, 10, 10);
      ctx.strokeRect(x - 5, y - 5, 10, 10);
      dots(ctx, [{ x, y }], 1.5, MARKUP_INK);
      break;
    case 'endpoint':
      ctx.strokeStyle = TOOL_INK;
      ctx.lineWidth = 1.75;
      ctx.fillRect(x - 5, y - 5, 10, 10);
      ctx.strokeRect(x - 5, y - 5, 10, 10);
      ctx.strokeRect(x - 1.5, y - 1.5, 3, 3);
      break;
    case 'intersection':
      ctx.lineCap = 'round';
      for (const [colour, width] of [
        ['#ffffff', 3.5],
        [TOOL_INK, 1.75],
      ] as const) {
        ctx.strokeStyle = colour;
        ctx.lineWidth = width;
        ctx.beginPath();
        ctx.moveTo(x - 6, y - 6);
        ctx.lineTo(x + 6, y + 6);
        ctx.moveTo(x + 6, y - 6);
        ctx.lineTo(x - 6, y + 6);
        ctx.stroke();
      }
      break;
    case 'corner':
      ctx.strokeStyle = TOOL_INK;
      ctx.lineWidth = 1.75;
      polylinePath(
        ctx,
        [
          { x, y: y - 6 },
          { x: x + 6, y },
          { x, y: y + 6 },
          { x: x - 6, y },
        ],
        true,
      );
      ctx.fill();
      ctx.stroke();
      break;
    case 'edge':
      ctx.strokeStyle = TOOL_INK;
      ctx.lineWidth = 1.75;
      ctx.beginPath();
      ctx.arc(x, y, 5, 0, Math.PI * 2);
      ctx.fill();
      ctx.stroke();
      dots(ctx, [{ x, y }], 1.5, TOOL_INK);
      break;
  }
  ctx.restore();
}
