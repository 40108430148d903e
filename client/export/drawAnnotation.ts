// Draws one annotation on a page as vector graphics. Coordinates handed to pdf-lib are in the page's
// view space (see pageGeometry): x as in the annotation, y = shown height − annotation y.
import { rgb, type PDFFont, type PDFPage } from 'pdf-lib';
import type { Annotation, Point } from '../editor/annotations/annotation';
import { isPlacedSymbol, type ReviewLook } from '../editor/kernels/markupColours';
import { wrapText } from '../editor/kernels/textWrap';
import { exportStyle, parseColour, TEXT_COLOUR, type ExportStyle, type Paint, type Rgb } from './exportStyle';
import type { LabelFonts } from './exportFonts';
import { symbolStrokes } from './symbolStrokes';
import { arrowheadTriangle, boundingBox, centroid, cloudPath, pathNumber, polygonPath } from './vectorPaths';

export interface DrawContext {
  page: PDFPage;
  /** Shown page height: flips annotation y into view space. */
  height: number;
  fonts: LabelFonts;
  reviews: ReadonlyMap<string, ReviewLook>;
}

const WHITE: Rgb = { r: 1, g: 1, b: 1 };
const PIN_COLOUR: Rgb = { r: 14 / 255, g: 159 / 255, b: 110 / 255 };
const MARKER_RADIUS = 8;
const SYMBOL_DASH = [3, 2];

const colour = (c: Rgb) => rgb(c.r, c.g, c.b);

/** Option records without undefined members: pdf-lib treats a present key as set. */
function defined<T extends object>(o: T): T {
  return Object.fromEntries(Object.entries(o).filter(([, v]) => v !== undefined)) as T;
}

function finitePoints(a: Annotation): Point[] {
  const points = a.geometry?.points;
  return Array.isArray(points) ? points.filter((p) => Number.isFinite(p?.x) && Number.isFinite(p?.y)) : [];
}

export function drawAnnotation(ctx: DrawContext, a: Annotation): void {
  const points = finitePoints(a);
  const style = exportStyle(a, ctx.reviews);
  switch (a.type) {
    case 'rect':
    case 'ai-suggestion':
    case 'measurement':
      if (points.length === 1 && a.type === 'measurement') return drawCountMarker(ctx, a, points[0]!, style);
      if (points.length < 2) return;
      if (isPlacedSymbol(a)) return drawSymbol(ctx, a, points, style);
      if (a.geometry.type === 'rect') drawBox(ctx, points, style);
      else drawPath(ctx, polygonPath(points), style, style.fill);
      if (a.type === 'measurement') drawAreaPill(ctx, a, points, style);
      return;
    case 'line':
    case 'dimension':
    case 'polyline':
      if (points.length < 2) return;
      drawSegments(ctx, points, style);
      if (a.type !== 'polyline') drawLabelAt(ctx, a, points[0]!, a.style?.fontSize ?? 10);
      return;
    case 'text':
      if (points.length < 1) return;
      return drawText(ctx, a, points[0]!);
    case 'cloud':
      if (points.length < 3) return;
      if (a.style?.fillColor && style.fill) drawPath(ctx, polygonPath(points), { ...style, width: 0 }, style.fill);
      drawPath(ctx, cloudPath(points), style, null);
      return;
    case 'arrow':
      if (points.length < 2) return;
      drawSegments(ctx, [points[0]!, points[points.length - 1]!], style);
      drawArrowhead(ctx, points[0]!, points[points.length - 1]!, style.stroke);
      return;
    case 'highlight': {
      if (points.length < 2) return;
      const fill = style.fill ?? { color: { r: 0.96, g: 0.62, b: 0.04 }, alpha: 0.3 };
      drawBox(ctx, points, { ...style, width: 0 }, fill);
      return;
    }
    case 'oval':
      if (points.length < 2) return;
      return drawOval(ctx, points, style);
    case 'callout':
      if (points.length < 3) return;
      return drawCallout(ctx, a, points, style);
    case 'material-pin':
      if (points.length < 1) return;
      return drawMaterialPin(ctx, a, points[0]!);
    default:
      return;
  }
}

function y(ctx: DrawContext, v: number): number {
  return ctx.height - v;
}

function strokeOptions(style: ExportStyle) {
  return style.width > 0
    ? defined({
        borderColor: colour(style.stroke.color),
        borderWidth: style.width,
        borderOpacity: style.stroke.alpha,
        borderDashArray: style.dash ?? undefined,
      })
    : {};
}

function fillOptions(fill: Paint | null) {
  return fill ? { color: colour(fill.color), opacity: fill.alpha } : {};
}

function drawPath(ctx: DrawContext, path: string, style: ExportStyle, fill: Paint | null): void {
  const stroke = strokeOptions(style);
  const fills = fillOptions(fill);
  if (!('borderColor' in stroke) && !('color' in fills)) return;
  ctx.page.drawSvgPath(path, { x: 0, y: ctx.height, ...stroke, ...fills });
}

function drawBox(ctx: DrawContext, points: Point[], style: ExportStyle, fill: Paint | null = style.fill): void {
  const b = boundingBox(points);
  const stroke = strokeOptions(style);
  const fills = fillOptions(fill);
  if (!('borderColor' in stroke) && !('color' in fills)) return;
  ctx.page.drawRectangle({ x: b.x, y: y(ctx, b.y + b.height), width: b.width, height: b.height, ...stroke, ...fills });
}

function drawOval(ctx: DrawContext, points: Point[], style: ExportStyle): void {
  const b = boundingBox(points);
  const stroke = strokeOptions(style);
  const fills = fillOptions(style.fill);
  if (!('borderColor' in stroke) && !('color' in fills)) return;
  ctx.page.drawEllipse({
    x: b.x + b.width / 2,
    y: y(ctx, b.y + b.height / 2),
    xScale: b.width / 2,
    yScale: b.height / 2,
    ...stroke,
    ...fills,
  });
}

function drawSegments(ctx: DrawContext, points: Point[], style: ExportStyle): void {
  if (style.width <= 0) return;
  for (let i = 0; i + 1 < points.length; i++) {
    ctx.page.drawLine(
      defined({
        start: { x: points[i]!.x, y: y(ctx, points[i]!.y) },
        end: { x: points[i + 1]!.x, y: y(ctx, points[i + 1]!.y) },
        thickness: style.width,
        color: colour(style.stroke.color),
        opacity: style.stroke.alpha,
        dashArray: style.dash ?? undefined,
      }),
    );
  }
}

function drawArrowhead(ctx: DrawContext, from: Point, tip: Point, paint: Paint): void {
  const triangle = arrowheadTriangle(from, tip);
  ctx.page.drawSvgPath(polygonPath(triangle), { x: 0, y: ctx.height, color: colour(paint.color), opacity: paint.alpha });
}

/** Draws a text in the label's font; false when no font can draw it. */
function drawString(
  ctx: DrawContext,
  text: string,
  family: string | null | undefined,
  x: number,
  baseline: number,
  size: number,
  paint: Paint,
  fontOverride?: PDFFont,
): boolean {
  const font = fontOverride ?? ctx.fonts.pick(text, family);
  if (!font) return false;
  try {
    ctx.page.drawText(text, { x, y: baseline, size, font, color: colour(paint.color), opacity: paint.alpha });
    return true;
  } catch {
    // A character the font cannot encode (e.g. a control character in a Latin label).
    return false;
  }
}

function drawLabelAt(ctx: DrawContext, a: Annotation, at: Point, size: number): void {
  if (typeof a.label !== 'string' || a.label === '') return;
  drawString(ctx, a.label, a.style?.fontFamily, at.x + 4, y(ctx, at.y) + 6, size, { color: TEXT_COLOUR, alpha: 1 });
}

function drawText(ctx: DrawContext, a: Annotation, at: Point): void {
  if (typeof a.label !== 'string' || a.label === '') return;
  const paint = parseColour(a.style?.fontColor) ?? { color: TEXT_COLOUR, alpha: 1 };
  const size = a.style?.fontSize ?? 12;
  // Each typed line on its own baseline, as the canvas shows it.
  a.label.split('\n').forEach((line, i) => {
    if (line !== '') drawString(ctx, line, a.style?.fontFamily, at.x, y(ctx, at.y) - i * size * 1.2, size, paint);
  });
}

function drawCallout(ctx: DrawContext, a: Annotation, points: Point[], style: ExportStyle): void {
  const [tip, c1, c2] = points as [Point, Point, Point];
  const left = Math.min(c1.x, c2.x);
  const top = Math.min(c1.y, c2.y);
  const width = Math.abs(c2.x - c1.x);
  const height = Math.abs(c2.y - c1.y);
  const start = tip.x < left ? { x: left, y: top + height / 2 } : { x: left + width, y: top + height / 2 };
  drawSegments(ctx, [start, tip], { ...style, dash: null });
  drawArrowhead(ctx, start, tip, style.stroke);
  drawBox(
    ctx,
    [
      { x: left, y: top },
      { x: left + width, y: top + height },
    ],
    style,
    null,
  );
  if (typeof a.label !== 'string' || a.label === '') return;
  const size = a.style?.fontSize ?? 12;
  const font = ctx.fonts.pick(a.label, a.style?.fontFamily);
  if (!font) return;
  const lines = wrapText(a.label, Math.max(1, width - 8), (s) => safeWidth(font, s, size));
  const first = y(ctx, top) - size - 2;
  lines.forEach((line, i) => {
    if (line !== '') drawString(ctx, line, a.style?.fontFamily, left + 4, first - i * size * 1.2, size, { color: TEXT_COLOUR, alpha: 1 }, font);
  });
}

function safeWidth(font: PDFFont, text: string, size: number): number {
  try {
    return font.widthOfTextAtSize(text, size);
  } catch {
    return text.length * size * 0.6;
  }
}

function drawSymbol(ctx: DrawContext, a: Annotation, points: Point[], style: ExportStyle): void {
  const box = boundingBox(points);
  const body = a.payload?.svgBody as string;
  for (const s of symbolStrokes(body, box)) {
    ctx.page.drawLine({
      start: { x: s.from.x, y: y(ctx, s.from.y) },
      end: { x: s.to.x, y: y(ctx, s.to.y) },
      thickness: Math.max(0.5, s.width),
      color: colour(style.stroke.color),
    });
  }
  drawBox(ctx, points, { ...style, dash: style.dash ?? SYMBOL_DASH }, null);
}

/** A filled disc with a white ring and a short white text in its middle. */
function drawDisc(ctx: DrawContext, at: Point, fill: Paint, text: string): void {
  ctx.page.drawCircle({
    x: at.x,
    y: y(ctx, at.y),
    size: MARKER_RADIUS,
    color: colour(fill.color),
    opacity: fill.alpha,
    borderColor: colour(WHITE),
    borderWidth: 1.5,
    borderOpacity: fill.alpha,
  });
  if (text === '') return;
  const size = text.length > 2 ? 6 : 8;
  const width = safeWidth(ctx.fonts.latin, text, size);
  drawString(ctx, text, null, at.x - width / 2, y(ctx, at.y) - size * 0.35, size, { color: WHITE, alpha: fill.alpha }, ctx.fonts.latin);
}

function drawCountMarker(ctx: DrawContext, a: Annotation, at: Point, style: ExportStyle): void {
  const ordinal = a.payload?.countOrdinal;
  drawDisc(ctx, at, { color: style.stroke.color, alpha: style.stroke.alpha }, typeof ordinal === 'number' && Number.isFinite(ordinal) ? String(ordinal) : '');
}

function drawMaterialPin(ctx: DrawContext, a: Annotation, at: Point): void {
  const opacity = typeof a.style?.opacity === 'number' ? Math.max(0, Math.min(1, a.style.opacity)) : 1;
  drawDisc(ctx, at, { color: PIN_COLOUR, alpha: opacity }, 'M');
  const name = a.payload?.materialName;
  if (typeof name !== 'string' || name === '') return;
  const font = ctx.fonts.pick(name, null);
  if (!font) return;
  const size = 8;
  const x = at.x + MARKER_RADIUS + 4;
  const width = safeWidth(font, name, size);
  ctx.page.drawRectangle({ x, y: y(ctx, at.y) - 6, width: width + 6, height: 12, color: colour(WHITE), opacity: 0.85 * opacity });
  drawString(ctx, name, null, x + 3, y(ctx, at.y) - size * 0.35, size, { color: TEXT_COLOUR, alpha: opacity }, font);
}

/** An area measurement's label as a pill at the average of its vertices. */
function drawAreaPill(ctx: DrawContext, a: Annotation, points: Point[], style: ExportStyle): void {
  if (typeof a.label !== 'string' || a.label === '') return;
  const font = ctx.fonts.pick(a.label, a.style?.fontFamily);
  if (!font) return;
  const size = 9;
  const c = centroid(points);
  const width = safeWidth(font, a.label, size) + 12;
  const height = 14;
  const r = height / 2;
  const x0 = c.x - width / 2;
  const y0 = c.y - height / 2;
  const n = pathNumber;
  const pill = `M ${n(x0 + r)} ${n(y0)} L ${n(x0 + width - r)} ${n(y0)} A ${r} ${r} 0 0 1 ${n(x0 + width - r)} ${n(y0 + height)} L ${n(x0 + r)} ${n(y0 + height)} A ${r} ${r} 0 0 1 ${n(x0 + r)} ${n(y0)} Z`;
  ctx.page.drawSvgPath(pill, { x: 0, y: ctx.height, color: colour(style.stroke.color), opacity: style.stroke.alpha });
  drawString(ctx, a.label, a.style?.fontFamily, x0 + 6, y(ctx, c.y) - size * 0.35, size, { color: WHITE, alpha: style.stroke.alpha }, font);
}
