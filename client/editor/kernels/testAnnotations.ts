// Annotation records for kernel tests.
import type { Annotation, GeometryType, Point } from '../annotations/annotation';

let next = 0;

export function markup(type: string, geometry: GeometryType, points: Point[], extra: Partial<Annotation> = {}): Annotation {
  next += 1;
  return {
    id: extra.id ?? `m${next}`,
    type,
    source: 'user',
    status: 'active',
    pageIndex: 0,
    geometry: { type: geometry, points },
    style: {},
    createdAt: '2026-01-01T00:00:00.000Z',
    updatedAt: '2026-01-01T00:00:00.000Z',
    ...extra,
  };
}

export const box = (x: number, y: number, w: number, h: number): Point[] => [
  { x, y },
  { x: x + w, y },
  { x: x + w, y: y + h },
  { x, y: y + h },
];
