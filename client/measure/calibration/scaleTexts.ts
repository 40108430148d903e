// The texts that show a page's calibration: the known-length flow, the status line and the badge.
import type { Calibration, MeasureEngine } from '../../core/engine/measure';
import { uiText } from '../../core/i18n/i18n';

export const calibrationNeeded = () => uiText('measure.calibrationNeeded');
export const calibrationPrompt = () => uiText('measure.calibrationPrompt');
export const calibrationFailed = () => uiText('measure.calibrationFailed');
export const noScaleStatus = () => uiText('measure.noScaleStatus');
export const noScaleBadge = () => uiText('measure.noScaleBadge');

export function calibrationDone(engine: MeasureEngine, calibration: Calibration): string {
  return uiText('measure.calibrationDone', { pt: engine.formatFixed(calibration.pdfPointsPerMm, 3) });
}

export function scaleStatus(engine: MeasureEngine, calibration: Calibration): string {
  return uiText('measure.scaleStatus', { label: engine.scaleLabel(calibration), pt: engine.formatFixed(calibration.pdfPointsPerMm, 3) });
}

export function scaleBadge(engine: MeasureEngine, calibration: Calibration): string {
  return uiText('measure.scaleBadge', { label: engine.scaleLabel(calibration) });
}
