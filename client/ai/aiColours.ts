// The AI layers' canvas colours and the styles of the markups made from accepted AI results: drawn
// on the canvas and stored with the markups, so they are data rather than theme tokens.
import type { AnnotationStyle } from '../editor/annotations/annotation';
import type { Severity } from './axRecords';

export const AI_VIOLET = '#8B5CF6';
export const ESTIMATE_ACCENT = '#6e56cf';
export const ACCEPTED_GREEN = '#0e9f6e';
export const ACCEPTED_LABEL = '#0a865d';
export const SEVERITY_COLOUR: Record<Severity, string> = { error: '#EF4444', warning: '#F59E0B', info: '#3B82F6' };
export const WHITE = '#ffffff';
export const LABEL_SHADOW = 'rgba(0,0,0,0.18)';

/** `#rrggbb` at an opacity, for canvas fills. */
export function withAlpha(hex: string, alpha: number): string {
  const n = Number.parseInt(hex.slice(1), 16);
  return `rgba(${(n >> 16) & 255}, ${(n >> 8) & 255}, ${n & 255}, ${alpha})`;
}

export const REVIEW_MARKUP_STYLE: AnnotationStyle = {
  strokeColor: AI_VIOLET,
  fillColor: 'rgba(139,92,246,0.1)',
  strokeWidth: 1.5,
  dashPattern: [6, 4],
};

export const ESTIMATE_MARKUP_STYLE: AnnotationStyle = {
  strokeColor: ACCEPTED_GREEN,
  fillColor: 'rgba(14,159,110,0.11)',
  strokeWidth: 1.5,
};
