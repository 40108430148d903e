// The outcome of the known-length popover: a calibration with its status text, or the failure text
// (a length that is not a positive number is refused as visibly as a zero-length line).
import type { Calibration, MeasureEngine } from '../../core/engine/measure';
import type { CalibrationRequest } from '../tools/measureToolHost';
import { calibrationDone, calibrationFailed } from './scaleTexts';

export type KnownLengthOutcome = { kind: 'failed'; message: string; error: string } | { kind: 'calibrated'; calibration: Calibration; message: string };

export function knownLengthOutcome(engine: MeasureEngine, request: CalibrationRequest, knownMm: number): KnownLengthOutcome {
  if (!Number.isFinite(knownMm)) return { kind: 'failed', message: calibrationFailed(), error: 'Known length is not a number' };
  try {
    const calibration = engine.makeManualCalibration(request.p1, request.p2, knownMm);
    return { kind: 'calibrated', calibration, message: calibrationDone(engine, calibration) };
  } catch (error) {
    return { kind: 'failed', message: calibrationFailed(), error: error instanceof Error ? error.message : String(error) };
  }
}
