// A new slab thickness for an area measurement: the volume follows, in the annotation and in its
// stored measurement, as one undoable update.
import type { Calibration, MeasureEngine } from '../../core/engine/measure';
import type { Annotation, AnnotationChanges } from '../../editor/annotations/annotation';

/** Non-finite or negative thicknesses are stored as 0. */
export function cleanThickness(value: number): number {
  return Number.isFinite(value) && value >= 0 ? value : 0;
}

/** The area in m²: the stored measurement's, else a polygon measured with its page's calibration. */
export function areaOf(engine: MeasureEngine, a: Annotation, calibration: Calibration | null): number | null {
  const stored = (a.payload?.measurement as { valueInSqm?: unknown } | undefined)?.valueInSqm;
  if (typeof stored === 'number' && Number.isFinite(stored)) return stored;
  if (a.geometry.type !== 'polygon' || !calibration) return null;
  return engine.measureArea(a.geometry.points, calibration, 'sqm')?.valueInSqm ?? null;
}

export function thicknessChanges(engine: MeasureEngine, a: Annotation, calibration: Calibration | null, value: number): AnnotationChanges {
  const thickness = cleanThickness(value);
  const area = areaOf(engine, a, calibration);
  const volume = area === null ? undefined : engine.volumeOf(area, thickness);
  const changes: AnnotationChanges = { thickness, volume };
  const measurement = a.payload?.measurement;
  if (a.payload) {
    changes.payload = {
      ...a.payload,
      ...(measurement && typeof measurement === 'object' ? { measurement: { ...measurement, thicknessInM: thickness, volumeInM3: volume } } : {}),
    };
  }
  return changes;
}
