// The texts that show a page's calibration: the known-length flow, the status line and the badge.
import type { Calibration, MeasureEngine } from '../../core/engine/measure';

export const CALIBRATION_NEEDED = '도면 위에서 알려진 길이의 선을 그어주세요';
export const CALIBRATION_PROMPT = '실제 길이를 입력하세요';
export const CALIBRATION_FAILED = '축척 설정 실패 — 다시 시도하세요';
export const NO_SCALE_STATUS = '⚠ 축척 미설정';
export const NO_SCALE_BADGE = '축척 미설정';

export function calibrationDone(engine: MeasureEngine, calibration: Calibration): string {
  return `축척 설정 완료 (1mm = ${engine.formatFixed(calibration.pdfPointsPerMm, 3)}pt)`;
}

export function scaleStatus(engine: MeasureEngine, calibration: Calibration): string {
  return `축척 ${engine.scaleLabel(calibration)} (${engine.formatFixed(calibration.pdfPointsPerMm, 3)} pt/mm)`;
}

export function scaleBadge(engine: MeasureEngine, calibration: Calibration): string {
  return `축척 ${engine.scaleLabel(calibration)}`;
}
