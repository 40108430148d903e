// The engine's take-off table for a list of annotations, replaced (and the old one freed) whenever
// the annotations, the calibrations or the area unit change.
import { useEffect, useMemo } from 'react';
import type { CalibrationMap, DisplayAreaUnit, MeasureEngine, TakeoffTable } from '../../core/engine/measure';
import type { Annotation } from '../../editor/annotations/annotation';

export function useTakeoffTable(
  engine: MeasureEngine | null,
  annotations: readonly Annotation[],
  calibrations: CalibrationMap,
  areaUnit: DisplayAreaUnit,
): TakeoffTable | null {
  const table = useMemo(
    () => (engine ? engine.takeoff(annotations, calibrations, areaUnit) : null),
    [engine, annotations, calibrations, areaUnit],
  );
  useEffect(() => () => table?.dispose(), [table]);
  return table;
}
