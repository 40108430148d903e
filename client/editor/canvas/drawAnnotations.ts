// Draws the page's annotations in screen space, each kind in its own way, with the colour
// precedence of the markup rules, labels that keep their screen size and review badges on top.
import type { Annotation, Point } from '../annotations/annotation';
import { boundingBox, calloutBox, calloutLeaderStart } from '../kernels/planeGeometry';
import { collaboratorColour, isPlacedSymbol, markupColours, visibleReview, withAlpha, type ReviewLook } from '../kernels/markupColours';
import { wrapText } from '../kernels/textWrap';
import { arrowHead, polylinePath, scallopPath } from '../tools/overlayDraw';
import { CLOUD_ARC } from '../tools/vertexTool';
import type { Reach } from './markupIndex';
import type { SymbolImages } from './symbolImages';
import { DEFAULT_THEME, type CanvasTheme } from './theme';
import { pageToScreen, type Viewport } from './viewport';

export interface DrawOptions {
  theme?: CanvasTheme;
  symbols?: SymbolImages | null;
  /** The colour of an annotation's layer when layer colours apply. */
  layerColour?: (a: Annotation) => string | null;
  /** The visible area in screen pixels; markups wholly outside it are skipped. */
  view?: { width: number; height: number };
}

/** Screen pixels beyond a markup's points that its drawing may reach (labels, heads, pins, badges). */
const DRAW_REACH = 40;

// Wrapping measures text, which dominates a frame full of callouts; lines are kept per label,
// font and width.
const wrapCache = new Map<string, string[]>();
const WRAP_CACHE_LIMIT = 5000;

function wrappedLines(ctx: CanvasRenderingContext2D, label: string, limit: number): string[] {
  const key = `${ctx.font}|${Math.round(limit * 4)}|${label}`;
  let lines = wrapCache.get(key);
  if (!lines) {
    lines = wrapText(label, limit, (s) => ctx.measureText(s).width);
    if (wrapCache.size >= WRAP_CACHE_LIMIT) wrapCache.clear();
    wrapCache.set(key, lines);
  }
  return lines;
}

/**
 * Screen pixels a markup's drawing may reach beyond its points' box: heads, pins and badges stay
 * within DRAW_REACH; text runs right of its point, is centred on it or wraps downward, so labelled
 * markups reach as far as their longest text could go at 1.25 em per character.
 */
export function markupReach(a: Annotation): Reach {
  const texts = [a.label, a.type === 'material-pin' ? a.payload?.materialName : null, a.payload?.authorName];
  let longest = 0;
  for (const text of texts) if (typeof text === 'string') longest = Math.max(longest, text.length);
  if (longest === 0 && a.type !== 'material-pin') return { left: DRAW_REACH, top: DRAW_REACH, right: DRAW_REACH, bottom: DRAW_REACH };
  const extent = Math.max(DRAW_REACH, longest * (a.style.fontSize ?? 14) * 1.25 + 24);
  return { left: extent, top: extent, right: extent, bottom: extent };
}

function offView(points: readonly Point[], view: { width: number; height: number }, reach: Reach): boolean {
  const box = boundingBox(points);
  if (!box) return true;
  return box.x + box.width + reach.right < 0 || box.x - reach.left > view.width || box.y + box.height + reach.bottom < 0 || box.y - reach.top > view.height;
}

const REVIEW_GLYPHS: Record<string, string> = {
  inReview: '⋯',
  approved: '✓',
  completed: '✓',
  rejected: '✕',
  cancelled: '✕',
};

export function fontFamily(family: string | undefined): string {
  if (family === 'nanum') return "'NanumGothic', sans-serif";
  if (family === 'mono') return 'ui-monospace, monospace';
  return "'Pretendard Variable', 'NanumGothic', system-ui, sans-serif";
}

export function drawAnnotations(
  ctx: CanvasRenderingContext2D,
  annotations: readonly Annotation[],
  vp: Viewport,
  reviews: ReadonlyMap<string, ReviewLook>,
  options: DrawOptions = {},
): void {
  const theme = options.theme ?? DEFAULT_THEME;
  for (const a of annotations) {
    if (a.status === 'rejected' || a.geometry.points.length === 0) continue;
    const points = a.geometry.points.map((p) => pageToScreen(vp, p));
    if (options.view && offView(points, options.view, markupReach(a))) continue;
    ctx.save();
    if (isPlacedSymbol(a)) drawSymbol(ctx, a, points, theme, options.symbols ?? null);
    else {
      const colours = markupColours(a, reviews, options.layerColour?.(a) ?? null);
      ctx.globalAlpha = clamp01(a.style.opacity ?? 1);
      ctx.strokeStyle = colours.stroke;
      ctx.fillStyle = colours.fill;
      ctx.lineWidth = a.style.strokeWidth ?? 1.5;
      ctx.lineJoin = 'round';
      ctx.setLineDash(a.style.dashPattern ?? []);
      drawKind(ctx, a, points, colours, theme, vp);
    }
    ctx.restore();
  }
  for (const a of annotations) {
    if (a.status === 'rejected' || a.geometry.points.length === 0) continue;
    const review = visibleReview(a, reviews);
    if (review?.color) drawReviewBadge(ctx, a, vp, review.color, a.reviewStatus ?? '');
  }
}

function fillWithOpacity(ctx: CanvasRenderingContext2D, a: Annotation): void {
  ctx.save();
  if (typeof a.style.fillOpacity === 'number') {
    ctx.globalAlpha = clamp01((a.style.opacity ?? 1) * a.style.fillOpacity);
    // The fill opacity stands for the colour's own alpha.
    ctx.fillStyle = withAlpha(String(ctx.fillStyle), 1);
  }
  ctx.fill();
  ctx.restore();
}

function drawKind(
  ctx: CanvasRenderingContext2D,
  a: Annotation,
  points: Point[],
  colours: { stroke: string; fill: string },
  theme: CanvasTheme,
  vp: Viewport,
): void {
  const box = boundingBox(points)!;
  switch (a.type) {
    case 'cloud':
      if (a.style.fillColor) {
        polylinePath(ctx, points, true);
        fillWithOpacity(ctx, a);
      }
      ctx.lineWidth = Math.max(1, a.style.strokeWidth ?? 1.5);
      ctx.setLineDash([]);
      scallopPath(ctx, points, CLOUD_ARC, true);
      ctx.stroke();
      return;
    case 'arrow': {
      polylinePath(ctx, [points[0]!, points[points.length - 1]!], false);
      ctx.stroke();
      ctx.fillStyle = colours.stroke;
      if (points.length >= 2) arrowHead(ctx, points[0]!, points[points.length - 1]!, 12);
      return;
    }
    case 'highlight':
      ctx.beginPath();
      ctx.rect(box.x, box.y, box.width, box.height);
      fillWithOpacity(ctx, a);
      return;
    case 'oval':
      ctx.beginPath();
      ctx.ellipse(box.x + box.width / 2, box.y + box.height / 2, box.width / 2, box.height / 2, 0, 0, Math.PI * 2);
      if (a.style.fillColor) fillWithOpacity(ctx, a);
      ctx.lineWidth = Math.max(1, a.style.strokeWidth ?? 1.5);
      ctx.stroke();
      return;
    case 'callout':
      if (points.length >= 3) drawCallout(ctx, a, points, colours.stroke, theme);
      return;
    case 'material-pin':
      drawPin(ctx, points[0]!, theme.accent, 'M');
      if (vp.zoom > 0.4 && typeof a.payload?.materialName === 'string') drawPinName(ctx, points[0]!, a.payload.materialName, theme);
      return;
  }
  if (a.type === 'measurement' && a.geometry.type === 'point') {
    drawPin(ctx, points[0]!, colours.stroke, String(a.payload?.countOrdinal ?? ''));
    return;
  }
  if (a.type === 'text') {
    drawText(ctx, a, points[0]!, theme);
    return;
  }
  switch (a.geometry.type) {
    case 'rect':
    case 'polygon':
      polylinePath(ctx, points, true);
      fillWithOpacity(ctx, a);
      if ((a.style.strokeWidth ?? 1.5) > 0) ctx.stroke();
      break;
    case 'ellipse':
      ctx.beginPath();
      ctx.ellipse(box.x + box.width / 2, box.y + box.height / 2, box.width / 2, box.height / 2, 0, 0, Math.PI * 2);
      fillWithOpacity(ctx, a);
      ctx.stroke();
      break;
    case 'line':
      polylinePath(ctx, points, false);
      ctx.stroke();
      if (a.style.arrowhead && points.length >= 2) {
        ctx.fillStyle = colours.stroke;
        arrowHead(ctx, points[points.length - 2]!, points[points.length - 1]!, 12);
      }
      break;
    case 'point':
      ctx.beginPath();
      ctx.arc(points[0]!.x, points[0]!.y, 4, 0, Math.PI * 2);
      ctx.fill();
      break;
  }
  drawLabel(ctx, a, points, colours.stroke, theme);
}

function drawText(ctx: CanvasRenderingContext2D, a: Annotation, p: Point, theme: CanvasTheme): void {
  if (!a.label) return;
  const size = a.style.fontSize ?? 14;
  ctx.font = `${size}px ${fontFamily(a.style.fontFamily)}`;
  ctx.fillStyle = a.style.fontColor ?? theme.ink;
  ctx.textBaseline = 'top';
  a.label.split('\n').forEach((line, i) => ctx.fillText(line, p.x, p.y + i * size * 1.15));
}

function drawCallout(ctx: CanvasRenderingContext2D, a: Annotation, points: Point[], stroke: string, theme: CanvasTheme): void {
  const tip = points[0]!;
  const box = calloutBox(points);
  const size = a.style.fontSize ?? 14;
  const lineHeight = size * 1.25;
  ctx.font = `${size}px ${fontFamily(a.style.fontFamily)}`;
  const lines = wrappedLines(ctx, a.label ?? '', Math.max(8, box.width - 12));
  const height = a.style.autoFit === false ? box.height : Math.max(box.height, 10 + lines.length * lineHeight);
  const drawn = { ...box, height };
  const start = calloutLeaderStart(tip, drawn);
  ctx.beginPath();
  ctx.moveTo(start.x, start.y);
  ctx.lineTo(tip.x, tip.y);
  ctx.stroke();
  ctx.fillStyle = stroke;
  arrowHead(ctx, start, tip, 11);
  ctx.fillStyle = withAlpha(theme.paper, 0.92);
  ctx.fillRect(drawn.x, drawn.y, drawn.width, drawn.height);
  ctx.strokeRect(drawn.x, drawn.y, drawn.width, drawn.height);
  ctx.fillStyle = a.style.fontColor ?? theme.ink;
  ctx.textBaseline = 'top';
  // Lines are wrapped to the box width, so keeping whole lines inside its height is the clip;
  // a clip region per callout costs more than the rest of its drawing.
  const bottom = drawn.y + drawn.height;
  lines.forEach((line, i) => {
    const top = drawn.y + 5 + i * lineHeight;
    if (top + lineHeight <= bottom + 5) ctx.fillText(line, drawn.x + 6, top, Math.max(1, drawn.width - 12));
  });
}

/** A round pin at a screen point in the colour, its short text in white (count ordinals, material and item pins). */
export function drawPin(ctx: CanvasRenderingContext2D, p: Point, colour: string, text: string): void {
  ctx.save();
  ctx.shadowColor = 'rgba(0,0,0,0.22)';
  ctx.shadowBlur = 5;
  ctx.shadowOffsetY = 1;
  ctx.beginPath();
  ctx.arc(p.x, p.y, 11, 0, Math.PI * 2);
  ctx.fillStyle = colour;
  ctx.fill();
  ctx.restore();
  ctx.setLineDash([]);
  ctx.strokeStyle = '#ffffff';
  ctx.lineWidth = 2;
  ctx.stroke();
  ctx.fillStyle = '#ffffff';
  ctx.font = 'bold 12px system-ui, sans-serif';
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  ctx.fillText(text, p.x, p.y + 0.5);
}

function drawPinName(ctx: CanvasRenderingContext2D, p: Point, name: string, theme: CanvasTheme): void {
  ctx.font = '600 12px system-ui, sans-serif';
  const width = ctx.measureText(name).width + 12;
  ctx.fillStyle = withAlpha(theme.paper, 0.85);
  ctx.fillRect(p.x + 17, p.y - 9, width, 18);
  ctx.fillStyle = theme.ink;
  ctx.textAlign = 'left';
  ctx.fillText(name, p.x + 23, p.y);
}

function drawLabel(ctx: CanvasRenderingContext2D, a: Annotation, points: Point[], stroke: string, theme: CanvasTheme): void {
  if (!a.label) return;
  ctx.save();
  ctx.globalAlpha = 1;
  ctx.setLineDash([]);
  if (a.type === 'measurement' && a.geometry.type === 'polygon') {
    const c = {
      x: points.reduce((s, p) => s + p.x, 0) / points.length,
      y: points.reduce((s, p) => s + p.y, 0) / points.length,
    };
    pill(ctx, a.label, c, stroke, 13);
    ctx.restore();
    return;
  }
  const p = points[0]!;
  const collab = collaboratorColour(a);
  const author = a.payload?.authorName;
  if (collab && typeof author === 'string' && author) pill(ctx, author, { x: p.x, y: p.y - 22 }, collab, 11);
  const size = a.style.fontSize ?? 12;
  ctx.font = `${size}px ${fontFamily(a.style.fontFamily)}`;
  const width = ctx.measureText(a.label).width;
  ctx.fillStyle = withAlpha(theme.paper, 0.8);
  ctx.fillRect(p.x + 2, p.y - 18, width + 4, 14);
  ctx.fillStyle = a.style.fontColor ?? theme.ink;
  ctx.textBaseline = 'alphabetic';
  ctx.fillText(a.label, p.x + 4, p.y - 6);
  ctx.restore();
}

function pill(ctx: CanvasRenderingContext2D, text: string, centre: Point, colour: string, fontSize: number): void {
  ctx.font = `600 ${fontSize}px system-ui, sans-serif`;
  const width = ctx.measureText(text).width + 18;
  const height = 22;
  ctx.save();
  ctx.shadowColor = 'rgba(0,0,0,0.2)';
  ctx.shadowBlur = 4;
  ctx.shadowOffsetY = 1;
  ctx.fillStyle = colour;
  ctx.beginPath();
  ctx.roundRect(centre.x - width / 2, centre.y - height / 2, width, height, height / 2);
  ctx.fill();
  ctx.restore();
  ctx.fillStyle = '#ffffff';
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  ctx.fillText(text, centre.x, centre.y + 0.5);
}

function drawSymbol(ctx: CanvasRenderingContext2D, a: Annotation, points: Point[], theme: CanvasTheme, symbols: SymbolImages | null): void {
  const box = boundingBox(points)!;
  ctx.strokeStyle = a.style.strokeColor ?? '#3B82F6';
  ctx.lineWidth = a.style.strokeWidth ?? 1;
  ctx.setLineDash([3, 2]);
  ctx.strokeRect(box.x, box.y, box.width, box.height);
  const image = symbols?.get(String(a.payload?.symbolId ?? ''), String(a.payload?.svgBody ?? ''), theme.ink);
  if (image) ctx.drawImage(image, box.x, box.y, box.width, box.height);
}

function drawReviewBadge(ctx: CanvasRenderingContext2D, a: Annotation, vp: Viewport, colour: string, status: string): void {
  const anchorPage =
    a.type === 'callout' && a.geometry.points.length >= 3
      ? a.geometry.points[1]!
      : (() => {
          const b = boundingBox(a.geometry.points)!;
          return { x: b.x, y: b.y };
        })();
  const anchor = pageToScreen(vp, anchorPage);
  const x = anchor.x - 16;
  const y = anchor.y - 2;
  ctx.save();
  ctx.shadowColor = 'rgba(0,0,0,0.25)';
  ctx.shadowBlur = 2;
  ctx.shadowOffsetY = 1;
  ctx.fillStyle = colour;
  ctx.beginPath();
  ctx.roundRect(x, y, 14, 14, 3);
  ctx.fill();
  ctx.restore();
  ctx.save();
  ctx.fillStyle = '#ffffff';
  ctx.font = 'bold 10px system-ui, sans-serif';
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  ctx.fillText(REVIEW_GLYPHS[status] ?? '•', x + 7, y + 7.5);
  ctx.restore();
}

function clamp01(value: number): number {
  return Math.min(1, Math.max(0, value));
}
