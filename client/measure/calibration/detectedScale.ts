// Applying a scale read from the drawing: refused for image drawings and unreadable texts,
// otherwise an "auto" calibration of the nearest standard scale for the current page.
import type { Calibration, MeasureEngine } from '../../core/engine/measure';
import { uiText } from '../../core/i18n/i18n';

export const imageScaleRefused = () => uiText('measure.imageScaleRefused');
export const scaleUnreadable = () => uiText('measure.scaleUnreadable');
export const scaleApplied = () => uiText('measure.scaleApplied');
const scaleApplyFailed = () => uiText('measure.scaleApplyFailed');

export function isImageDrawing(fileName: string): boolean {
  return /\.(jpe?g|png|webp)$/i.test(fileName.trim());
}

export type DetectedScaleOutcome = { calibration: Calibration; message: string } | { calibration: null; message: string };

/** `detected` is the estimator's free scale text (for example "S=1:1,000"), or null. */
export function applyDetectedScale(engine: MeasureEngine, fileName: string, detected: string | null): DetectedScaleOutcome {
  if (isImageDrawing(fileName)) return { calibration: null, message: imageScaleRefused() };
  const key = detected ? engine.parseDetectedScale(detected) : null;
  if (!key) return { calibration: null, message: scaleUnreadable() };
  try {
    return { calibration: engine.calibrationFromStandardScale(key), message: scaleApplied() };
  } catch {
    return { calibration: null, message: scaleApplyFailed() };
  }
}
