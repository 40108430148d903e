// The annotations the measuring tools create: area polygons, lengths and count markers.
import type { AreaResult, LengthResult, PagePoint } from '../../core/engine/measure';
import type { Annotation } from '../../editor/annotations/annotation';
import { createAnnotation } from '../../editor/annotations/newAnnotation';
import type { ToolContext } from '../../editor/canvas/tool';
import { withPreset } from '../../editor/tools/presetStyle';
import { fillOf } from './palette';

/** Stamped on every new area measurement (m). */
export const DEFAULT_THICKNESS_M = 0.24;
export const DEFAULT_COUNT_NAME = '카운트';

export function areaAnnotation(polygon: readonly PagePoint[], result: AreaResult, colour: string): Annotation {
  return createAnnotation({
    type: 'measurement',
    source: 'user',
    status: 'active',
    pageIndex: 0,
    geometry: { type: 'polygon', points: polygon.map((p) => ({ x: p.x, y: p.y })) },
    style: { strokeColor: colour, fillColor: fillOf(colour), strokeWidth: 1.75 },
    label: result.displayValue,
    perimeter: result.perimeterInMm,
    thickness: DEFAULT_THICKNESS_M,
    volume: result.volumeInM3 ?? 0,
    payload: { measurement: result },
  });
}

export function lengthAnnotation(start: PagePoint, end: PagePoint, result: LengthResult, colour: string): Annotation {
  return createAnnotation({
    type: 'dimension',
    source: 'user',
    status: 'active',
    pageIndex: 0,
    geometry: { type: 'line', points: [{ ...start }, { ...end }] },
    style: { strokeColor: colour, strokeWidth: 2 },
    label: result.displayValue,
    payload: { measurement: result },
  });
}

/** A measurement with the armed tool-chest style laid over the tool's own. */
export function withPresetStyle(a: Annotation, context: Pick<ToolContext, 'getStylePreset'>): Annotation {
  const preset = context.getStylePreset();
  return preset ? { ...a, style: withPreset(a.style, preset) } : a;
}

/** The category a count marker belongs to: its count subject, else its subject. */
export function countCategoryOf(a: Annotation): string | null {
  return a.countSubject ?? a.subject ?? null;
}

export function isCountMarker(a: Annotation): boolean {
  return a.type === 'measurement' && a.geometry.type === 'point';
}

/** Markers of a category over the whole editor (every page and file, any status). */
export function markersOf(annotations: readonly Annotation[], name: string): number {
  return annotations.filter((a) => isCountMarker(a) && countCategoryOf(a) === name).length;
}

export function countAnnotation(at: PagePoint, name: string, ordinal: number, colour: string): Annotation {
  return createAnnotation({
    type: 'measurement',
    source: 'user',
    status: 'active',
    pageIndex: 0,
    geometry: { type: 'point', points: [{ x: at.x, y: at.y }] },
    style: { strokeColor: colour, fillColor: colour, strokeWidth: 2 },
    label: `${name} ${ordinal}`,
    subject: name,
    countSubject: name,
    payload: { measurement: { type: 'count', count: 1 }, countOrdinal: ordinal },
  });
}
