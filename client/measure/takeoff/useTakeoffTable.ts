// The engine's take-off table for a list of annotations, rebuilt whenever the annotations, the
// calibrations or the area unit change. A replaced table is freed at once; the last one is left to
// the engine wrapper's finaliser, since a development remount would otherwise free a table in use.
import { useEffect, useMemo, useRef } from 'react';
import type { CalibrationMap, DisplayAreaUnit, MeasureEngine, TakeoffTable } from '../../core/engine/measure';
import type { Annotation } from '../../editor/annotations/annotation';

export function useTakeoffTable(
  engine: MeasureEngine | null,
  annotations: readonly Annotation[],
  calibrations: CalibrationMap,
  areaUnit: DisplayAreaUnit,
): TakeoffTable | null {
  const table = useMemo(() => (engine ? engine.takeoff(annotations, calibrations, areaUnit) : null), [engine, annotations, calibrations, areaUnit]);
  const previous = useRef<TakeoffTable | null>(null);
  useEffect(() => {
    const old = previous.current;
    previous.current = table;
    if (old && old !== table) old.dispose();
  }, [table]);
  return table;
}
