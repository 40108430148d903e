// Which colours an annotation is drawn in, and how opaque its fill is for hit testing. The rules
// run from weakest to strongest: style, layer colour, defaults, accepted AI, collaborator colour,
// visible review status.
import type { Annotation } from '../annotations/annotation';

export interface ReviewLook {
  color: string | null;
  fillAlpha: number;
}

export const DEFAULT_STROKE = '#3B82F6';
export const DEFAULT_FILL = 'rgba(59,130,246,0.1)';
const AI_STROKE = '#8B5CF6';
const AI_FILL = 'rgba(139,92,246,0.08)';

export function isPlacedSymbol(a: Annotation): boolean {
  return a.payload?.kind === 'ks-symbol' && typeof a.payload?.svgBody === 'string';
}

export function collaboratorColour(a: Annotation): string | null {
  const colour = a.payload?.kind === 'collab' ? a.payload?.authorColor : null;
  return typeof colour === 'string' && colour !== '' ? colour : null;
}

export function isAcceptedAI(a: Annotation): boolean {
  return (a.source === 'ai' || a.isAI === true) && a.status === 'accepted';
}

export function visibleReview(a: Annotation, reviews: ReadonlyMap<string, ReviewLook>): ReviewLook | null {
  if (!a.reviewStatus || a.reviewStatus === 'none') return null;
  const row = reviews.get(a.reviewStatus);
  return row?.color ? row : null;
}

export function markupColours(a: Annotation, reviews: ReadonlyMap<string, ReviewLook>, layerColour: string | null = null): { stroke: string; fill: string } {
  let stroke = a.style.strokeColor ?? layerColour ?? DEFAULT_STROKE;
  let fill = a.style.fillColor ?? (layerColour ? withAlpha(layerColour, 0.1) : DEFAULT_FILL);
  if (isAcceptedAI(a)) {
    stroke = AI_STROKE;
    fill = AI_FILL;
  }
  const collab = collaboratorColour(a);
  if (collab) {
    stroke = collab;
    fill = withAlpha(collab, 0.1);
  }
  const review = visibleReview(a, reviews);
  if (review?.color) {
    stroke = review.color;
    fill = withAlpha(review.color, review.fillAlpha);
  }
  return { stroke, fill };
}

/** The fill's effective alpha, resolved as the drawing colours are, times the opacity. */
export function effectiveFillAlpha(a: Annotation, reviews: ReadonlyMap<string, ReviewLook>): number {
  const symbol = isPlacedSymbol(a);
  let alpha: number;
  const review = visibleReview(a, reviews);
  if (review) alpha = symbol ? 0 : review.fillAlpha;
  else if (collaboratorColour(a)) alpha = 0.1;
  else if (isAcceptedAI(a)) alpha = 0.08;
  else {
    const fill = a.style.fillColor ?? (symbol ? null : DEFAULT_FILL);
    alpha = fill === null ? 0 : colourAlpha(fill);
    if (typeof a.style.fillOpacity === 'number') alpha = a.style.fillOpacity;
  }
  return alpha * (a.style.opacity ?? 1);
}

/** Alpha of a CSS colour in #rgb, #rgba, #rrggbb, #rrggbbaa, rgb(), rgba() or a name (opaque). */
export function colourAlpha(colour: string): number {
  const c = colour.trim().toLowerCase();
  if (c === 'transparent') return 0;
  const fn = /^rgba?\(([^)]*)\)$/.exec(c);
  if (fn) {
    const parts = fn[1]!.split(/[\s,/]+/).filter(Boolean);
    if (parts.length < 4) return 1;
    const raw = parts[3]!;
    const value = raw.endsWith('%') ? Number(raw.slice(0, -1)) / 100 : Number(raw);
    return Number.isFinite(value) ? Math.max(0, Math.min(1, value)) : 1;
  }
  if (/^#[0-9a-f]{4}$/.test(c)) return parseInt(c[4]! + c[4]!, 16) / 255;
  if (/^#[0-9a-f]{8}$/.test(c)) return parseInt(c.slice(7, 9), 16) / 255;
  return 1;
}

/** The colour's red, green and blue with the given alpha, as rgba(). */
export function withAlpha(colour: string, alpha: number): string {
  const rgb = parseRgb(colour);
  if (!rgb) return colour;
  return `rgba(${rgb[0]},${rgb[1]},${rgb[2]},${alpha})`;
}

export function parseRgb(colour: string): [number, number, number] | null {
  const c = colour.trim().toLowerCase();
  const fn = /^rgba?\(([^)]*)\)$/.exec(c);
  if (fn) {
    const parts = fn[1]!
      .split(/[\s,/]+/)
      .filter(Boolean)
      .slice(0, 3)
      .map(Number);
    return parts.length === 3 && parts.every(Number.isFinite) ? (parts as [number, number, number]) : null;
  }
  let hex = /^#([0-9a-f]{3,8})$/.exec(c)?.[1];
  if (!hex) return null;
  if (hex.length === 3 || hex.length === 4) hex = [...hex.slice(0, 3)].map((d) => d + d).join('');
  if (hex.length !== 6 && hex.length !== 8) return null;
  return [parseInt(hex.slice(0, 2), 16), parseInt(hex.slice(2, 4), 16), parseInt(hex.slice(4, 6), 16)];
}
