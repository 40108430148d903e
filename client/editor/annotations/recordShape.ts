// The parts of an annotation record the canvas cannot draw without, read from data that came from
// elsewhere (a stored row, a peer's live delta): a geometry of a known type whose points are finite
// numbers, and a style object. One reader for every way records arrive.
import type { AnnotationStyle, Geometry, GeometryType } from './annotation';

/** A record with more points than this is not drawn (and not accepted from a peer). */
export const MAX_RECORD_POINTS = 20_000;

const GEOMETRY_TYPES: ReadonlySet<GeometryType> = new Set(['rect', 'ellipse', 'polygon', 'line', 'point']);

const isObject = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null && !Array.isArray(value);
const isFiniteNumber = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

/** The geometry as the canvas draws it (a fresh copy), or null when it is missing or malformed. */
export function readGeometry(value: unknown): Geometry | null {
  if (!isObject(value) || typeof value.type !== 'string' || !GEOMETRY_TYPES.has(value.type as GeometryType)) return null;
  if (!Array.isArray(value.points) || value.points.length > MAX_RECORD_POINTS) return null;
  const points: { x: number; y: number }[] = [];
  for (const point of value.points as unknown[]) {
    if (!isObject(point) || !isFiniteNumber(point.x) || !isFiniteNumber(point.y)) return null;
    points.push({ x: point.x, y: point.y });
  }
  return { type: value.type as GeometryType, points };
}

/** The style when it is an object; otherwise no style at all (the defaults apply). */
export function readStyle(value: unknown): AnnotationStyle {
  return isObject(value) ? (value as AnnotationStyle) : {};
}
