import { beforeAll, describe, expect, it } from 'vitest';
import type { Calibration, MeasureEngine } from '../../core/engine/measure';
import { loadEngineForNode } from '../../core/engine/node';
import { calibrationOf, seedCalibrations, withCalibration } from './calibrationMap';
import { applyDetectedScale, imageScaleRefused, scaleApplied, scaleUnreadable } from './detectedScale';
import { knownLengthOutcome } from './knownLength';
import { calibrationDone, calibrationFailed, scaleStatus } from './scaleTexts';

let engine: MeasureEngine;
beforeAll(async () => {
  engine = (await loadEngineForNode()).measure;
});

const cal = (pdfPointsPerMm: number): Calibration => ({
  pdfPointsPerMm,
  method: 'manual',
  calibratedAt: '2026-01-01T00:00:00.000Z',
  referencePoints: 100,
  referenceKnownMm: 1000,
});

describe('calibration map', () => {
  it('looks a page up by its key, and for the first file also by the legacy key', () => {
    const map = { 'f0:1': cal(1), 'page-2': cal(2), 'f1:0': cal(3) };
    expect(calibrationOf(map, 'f0', 1)?.pdfPointsPerMm).toBe(1);
    expect(calibrationOf(map, null, 2)?.pdfPointsPerMm).toBe(2);
    expect(calibrationOf(map, 'f1', 2)).toBeNull();
    expect(calibrationOf(map, 'f1', 0)?.pdfPointsPerMm).toBe(3);
  });

  it('clearing a first-file page also drops its legacy key', () => {
    const map = withCalibration({ 'page-0': cal(2) }, 'f0', 0, cal(1));
    expect(map).toMatchObject({ 'f0:0': cal(1), 'page-0': cal(2) });
    expect(withCalibration(map, 'f0', 0, null)).toEqual({});
  });

  it('stored sheet calibrations seed the active file but never replace one made since opening', () => {
    const made = withCalibration({}, 'f1', 0, cal(9));
    const seeded = seedCalibrations(made, 'f1', { '0': cal(1), '1': cal(2), x: cal(3), '2': { pdfPointsPerMm: 0 } as Calibration });
    expect(seeded).toEqual({ 'f1:0': cal(9), 'f1:1': cal(2) });
    expect(seedCalibrations(seeded, 'f1', { '1': cal(5) })).toBe(seeded);
  });
});

describe('scale texts', () => {
  it('show a manual 0.1 pt/mm and a standard 1:100 calibration', () => {
    expect(calibrationDone(engine, cal(0.1))).toBe('축척 설정 완료 (1mm = 0.100pt)');
    expect(scaleStatus(engine, engine.calibrationFromStandardScale('1:100'))).toBe('축척 1:100 (0.028 pt/mm)');
  });
});

describe('detected scale', () => {
  it.each([
    ['plan.pdf', '1/75', scaleApplied(), 'auto', 0.056689342403628114],
    ['plan.pdf', 'S=1:1,000', scaleApplied(), 'auto', 0.002834467120181406],
    ['plan.pdf', 'NTS', scaleUnreadable(), null, null],
    ['plan.pdf', null, scaleUnreadable(), null, null],
    ['scan.JPEG', '1:100', imageScaleRefused(), null, null],
    ['photo.webp', '1:100', imageScaleRefused(), null, null],
  ])('%s with %s', (fileName, text, message, method, perMm) => {
    const outcome = applyDetectedScale(engine, fileName, text);
    expect(outcome.message).toBe(message);
    expect(outcome.calibration?.method ?? null).toBe(method);
    expect(outcome.calibration?.pdfPointsPerMm ?? null).toBe(perMm);
  });
});

describe('known length', () => {
  const line = { p1: { x: 0, y: 0 }, p2: { x: 100, y: 0 }, distance: 100, anchor: { x: 0, y: 0 } };

  it('a 100-unit line of 1000 mm calibrates at 0.1 pt/mm', () => {
    const outcome = knownLengthOutcome(engine, line, 1000);
    expect(outcome).toMatchObject({
      kind: 'calibrated',
      message: '축척 설정 완료 (1mm = 0.100pt)',
      calibration: { method: 'manual', pdfPointsPerMm: 0.1, referencePoints: 100, referenceKnownMm: 1000 },
    });
  });

  it.each([
    [0, 'Known length must be positive'],
    [-5, 'Known length must be positive'],
    [Number.NaN, 'Known length is not a number'],
    [Number.POSITIVE_INFINITY, 'Known length is not a number'],
  ])('%s calibrates nothing and says the calibration failed', (value, error) => {
    expect(knownLengthOutcome(engine, line, value)).toEqual({ kind: 'failed', message: calibrationFailed(), error });
  });

  it('a zero-length line fails with the retry message', () => {
    const outcome = knownLengthOutcome(engine, { ...line, p2: line.p1 }, 1000);
    expect(outcome).toEqual({ kind: 'failed', message: calibrationFailed(), error: 'Calibration line has zero length' });
  });
});
