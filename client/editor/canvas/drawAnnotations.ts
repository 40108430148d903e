// Draws annotations on the canvas as simple outlines in screen space, so the store's contents are
// visible; each kind's full rendering belongs to the markup tools.
import type { Annotation, Point } from '../annotations/annotation';
import type { ReviewStatusRow } from '../../core/engine/annotations';
import { pageToScreen, type Viewport } from './viewport';

const DEFAULT_STROKE = '#e5484d';
const DEFAULT_STROKE_WIDTH = 1.5;

export function drawAnnotations(
  ctx: CanvasRenderingContext2D,
  annotations: readonly Annotation[],
  vp: Viewport,
  reviewColours: ReadonlyMap<string, ReviewStatusRow>,
): void {
  for (const annotation of annotations) {
    if (annotation.status === 'rejected') continue;
    const review = annotation.reviewStatus ? reviewColours.get(annotation.reviewStatus) : undefined;
    const colour = review?.color ?? annotation.style.strokeColor ?? DEFAULT_STROKE;
    const points = annotation.geometry.points.map((p) => pageToScreen(vp, p));
    if (points.length === 0) continue;
    ctx.save();
    ctx.globalAlpha = clamp01(annotation.style.opacity ?? 1);
    ctx.strokeStyle = colour;
    ctx.fillStyle = colour;
    ctx.lineWidth = annotation.style.strokeWidth ?? DEFAULT_STROKE_WIDTH;
    ctx.setLineDash(annotation.style.dashPattern ?? []);
    drawShape(ctx, annotation, points, review?.fillAlpha ?? 0);
    ctx.restore();
  }
}

function drawShape(ctx: CanvasRenderingContext2D, annotation: Annotation, points: Point[], reviewFill: number): void {
  const geometry = annotation.geometry.type;
  ctx.beginPath();
  if (geometry === 'point') {
    const p = points[0]!;
    if (annotation.type === 'text' && annotation.label) {
      ctx.font = `${annotation.style.fontSize ?? 14}px sans-serif`;
      ctx.fillStyle = annotation.style.fontColor ?? ctx.fillStyle;
      ctx.textBaseline = 'top';
      annotation.label.split('\n').forEach((line, i) => ctx.fillText(line, p.x, p.y + i * (annotation.style.fontSize ?? 14) * 1.15));
      return;
    }
    ctx.arc(p.x, p.y, 6, 0, Math.PI * 2);
    ctx.stroke();
    return;
  }
  if (geometry === 'ellipse' && points.length >= 3) {
    const [a, , c] = points as [Point, Point, Point];
    ctx.ellipse((a.x + c.x) / 2, (a.y + c.y) / 2, Math.abs(c.x - a.x) / 2, Math.abs(c.y - a.y) / 2, 0, 0, Math.PI * 2);
  } else {
    points.forEach((p, i) => (i === 0 ? ctx.moveTo(p.x, p.y) : ctx.lineTo(p.x, p.y)));
    if (geometry === 'rect' || geometry === 'polygon') ctx.closePath();
  }
  const fillAlpha = annotation.type === 'highlight' ? 0.35 : reviewFill || (annotation.style.fillColor ? annotation.style.fillOpacity ?? 0.2 : 0);
  if (fillAlpha > 0 && geometry !== 'line') {
    ctx.save();
    ctx.globalAlpha *= fillAlpha;
    if (annotation.style.fillColor && !reviewFill) ctx.fillStyle = annotation.style.fillColor;
    ctx.fill();
    ctx.restore();
  }
  ctx.stroke();
  if (annotation.type === 'arrow' && points.length >= 2) drawArrowHead(ctx, points[points.length - 2]!, points[points.length - 1]!);
}

function drawArrowHead(ctx: CanvasRenderingContext2D, from: Point, to: Point): void {
  const angle = Math.atan2(to.y - from.y, to.x - from.x);
  const size = 10;
  ctx.beginPath();
  ctx.moveTo(to.x, to.y);
  ctx.lineTo(to.x - size * Math.cos(angle - 0.4), to.y - size * Math.sin(angle - 0.4));
  ctx.lineTo(to.x - size * Math.cos(angle + 0.4), to.y - size * Math.sin(angle + 0.4));
  ctx.closePath();
  ctx.fill();
}

function clamp01(value: number): number {
  return Math.min(1, Math.max(0, value));
}
