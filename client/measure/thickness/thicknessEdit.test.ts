import { beforeAll, describe, expect, it } from 'vitest';
import type { Calibration, MeasureEngine } from '../../core/engine/measure';
import { loadEngineForNode } from '../../core/engine/node';
import type { Annotation } from '../../editor/annotations/annotation';
import { thicknessChanges } from './thicknessEdit';

let engine: MeasureEngine;
beforeAll(async () => {
  engine = (await loadEngineForNode()).measure;
});

const cal: Calibration = { pdfPointsPerMm: 0.1, method: 'manual', calibratedAt: '', referencePoints: 0, referenceKnownMm: 0 };
const polygon = {
  type: 'polygon' as const,
  points: [
    { x: 0, y: 0 },
    { x: 1000, y: 0 },
    { x: 1000, y: 1000 },
    { x: 0, y: 1000 },
  ],
};

function area(fields: Partial<Annotation>): Annotation {
  return {
    id: 'a',
    type: 'measurement',
    source: 'user',
    status: 'active',
    pageIndex: 0,
    geometry: polygon,
    style: {},
    createdAt: '',
    updatedAt: '',
    ...fields,
  };
}

describe('thickness', () => {
  it('uses the stored area and updates the stored measurement too', () => {
    const a = area({ payload: { measurement: { type: 'area', valueInSqm: 50, thicknessInM: 0.24, volumeInM3: 12 } } });
    const changes = thicknessChanges(engine, a, null, 0.3);
    expect(changes.thickness).toBe(0.3);
    expect(changes.volume).toBeCloseTo(15, 12);
    expect(changes.payload?.measurement).toMatchObject({ valueInSqm: 50, thicknessInM: 0.3 });
    expect((changes.payload?.measurement as { volumeInM3: number }).volumeInM3).toBeCloseTo(15, 12);
  });

  it.each([
    ['a calibrated polygon without a stored area is measured', cal, 24],
    ['an uncalibrated one has no volume', null, undefined],
  ])('%s', (_name, calibration, volume) => {
    const changes = thicknessChanges(engine, area({}), calibration, 0.24);
    expect(changes.volume == null ? undefined : Number(changes.volume.toFixed(9))).toBe(volume);
    expect('payload' in changes).toBe(false);
  });

  it.each([-1, Number.NaN, Number.POSITIVE_INFINITY])('%s is stored as 0', (value) => {
    expect(thicknessChanges(engine, area({}), cal, value)).toMatchObject({ thickness: 0, volume: 0 });
  });
});
