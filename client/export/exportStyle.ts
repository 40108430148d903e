// The colours, widths and alphas an annotation is exported with. Same precedence as on the canvas:
// visible review status, then collaborator colour, then accepted AI, then the markup's own style.
import type { Annotation } from '../editor/annotations/annotation';
import { collaboratorColour, isPlacedSymbol, visibleReview, type ReviewLook } from '../editor/kernels/markupColours';

export interface Rgb {
  r: number;
  g: number;
  b: number;
}

export interface Paint {
  color: Rgb;
  alpha: number;
}

export interface ExportStyle {
  stroke: Paint;
  fill: Paint | null;
  width: number;
  dash: number[] | null;
}

/** Stroke colour used when a stroke cannot be read. */
export const FALLBACK_STROKE: Rgb = { r: 0.23, g: 0.51, b: 0.96 };
export const TEXT_COLOUR: Rgb = { r: 0.1, g: 0.1, b: 0.1 };

const DEFAULT_STROKE = '#3B82F6';
const DEFAULT_FILL = 'rgba(59,130,246,0.1)';
const AI_STROKE = '#8B5CF6';
const AI_FILL = 'rgba(139,92,246,0.08)';

const clamp01 = (v: number) => Math.max(0, Math.min(1, v));

/** Reads "#rrggbb" or rgb()/rgba(); null when the text is neither. */
export function parseColour(text: unknown): Paint | null {
  if (typeof text !== 'string') return null;
  const c = text.trim().toLowerCase();
  const hex = /^#([0-9a-f]{6})$/.exec(c);
  if (hex) {
    const n = parseInt(hex[1]!, 16);
    return { color: { r: ((n >> 16) & 255) / 255, g: ((n >> 8) & 255) / 255, b: (n & 255) / 255 }, alpha: 1 };
  }
  const fn = /^rgba?\(([^)]*)\)$/.exec(c);
  if (!fn) return null;
  const parts = fn[1]!
    .split(/[\s,/]+/)
    .filter(Boolean)
    .map(Number);
  if (parts.length < 3 || !parts.every(Number.isFinite)) return null;
  const [r, g, b, a = 1] = parts as [number, number, number, number?];
  return { color: { r: clamp01(r / 255), g: clamp01(g / 255), b: clamp01(b / 255) }, alpha: clamp01(a ?? 1) };
}

function isAcceptedAI(a: Annotation): boolean {
  return a.source === 'ai' && a.status === 'accepted';
}

export function exportStyle(a: Annotation, reviews: ReadonlyMap<string, ReviewLook>): ExportStyle {
  const style = a.style ?? {};
  const symbol = isPlacedSymbol(a);
  let strokeText: string;
  let fillText: string | null;
  let fillAlpha: number | null = null;
  const review = visibleReview(a, reviews);
  const collab = collaboratorColour(a);
  let ownStyle = false;
  if (review?.color) {
    strokeText = review.color;
    fillText = symbol ? null : review.color;
    fillAlpha = review.fillAlpha;
  } else if (collab) {
    strokeText = collab;
    fillText = collab;
    fillAlpha = 0.1;
  } else if (isAcceptedAI(a)) {
    strokeText = AI_STROKE;
    fillText = AI_FILL;
  } else {
    ownStyle = true;
    strokeText = style.strokeColor ?? DEFAULT_STROKE;
    fillText = style.fillColor ?? (symbol ? null : DEFAULT_FILL);
  }
  const stroke = parseColour(strokeText) ?? { color: FALLBACK_STROKE, alpha: 1 };
  let fill = fillText === null ? null : parseColour(fillText);
  if (fill && fillAlpha !== null) fill = { color: fill.color, alpha: fillAlpha };
  if (fill && ownStyle && typeof style.fillOpacity === 'number' && Number.isFinite(style.fillOpacity)) {
    fill = { color: fill.color, alpha: clamp01(style.fillOpacity) };
  }
  const opacity = typeof style.opacity === 'number' && Number.isFinite(style.opacity) ? clamp01(style.opacity) : 1;
  const width = typeof style.strokeWidth === 'number' && Number.isFinite(style.strokeWidth) ? style.strokeWidth : symbol ? 1 : 1.5;
  const dash = Array.isArray(style.dashPattern) && style.dashPattern.length > 0 && style.dashPattern.every(Number.isFinite) ? style.dashPattern : null;
  return {
    stroke: { color: stroke.color, alpha: stroke.alpha * opacity },
    fill: fill ? { color: fill.color, alpha: fill.alpha * opacity } : null,
    width: Math.max(0, width),
    dash,
  };
}
